// Baud-rate table and the texts shown for the result of opening the serial port.
#pragma once
#include <cstdint>

// 0: 9600, 1: 19200, 2: 38400, 3: 57600, 4: 115200; any other index 19200.
int BaudRateForIndex(std::uint16_t baudIndex);
// "RS232-Init successful!" for 0 and above, the error text of a negative result otherwise.
const char* OpenResultText(int result);
