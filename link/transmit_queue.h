// What the serial driver and the UART still hold for sending, asked of the device itself.
#pragma once
#include <optional>

namespace serial {

// Bytes the driver still holds for sending, or -1 when it cannot say.
int DriverOutputBytes(int fd);
// True when the UART's transmitter is empty; none when the driver cannot tell (USB adapters, ptys).
std::optional<bool> TransmitterEmpty(int fd);

} // namespace serial
