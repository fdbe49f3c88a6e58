// Baud-rate table and the texts shown for the result of opening the serial port.
#pragma once
#include <cstdint>
#include <string>

// 0: 9600, 1: 19200, 2: 38400, 3: 57600, 4: 115200; any other index 19200.
int BaudRateForIndex(std::uint16_t baudIndex);
// "RS232-Init successful!" for 0 and above, the error text of a negative result otherwise.
const char* OpenResultText(int result);

// What the main window's title says of the connection.
struct TitleConnection {
    bool lineOpen = false;    // a port or server is open and has not gone away
    bool identified = false;  // a compatible sensor was identified on it
    std::string firmwareText; // the sensor's firmware text (its first word names the model)
    int portNumber = 0;
    std::string device;  // the device path or the server's address
    bool server = false; // a network serial server
    int baud = 0;
};
// "PROGRAM - MODEL on DEVICE (port N), BAUD baud" for an identified sensor (a server named by its address
// alone), "PROGRAM - no sensor identified on ..." for an open line without one, "PROGRAM - no sensor
// connected" without a line.
std::string WindowTitle(const std::string& program, const TitleConnection& c);
