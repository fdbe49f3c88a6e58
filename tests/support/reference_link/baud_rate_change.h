// Switching the sensor to another baud rate: the command travels at the old rate, then the port is
// reopened at the new one. Returns what happened; showing it is the caller's.
#pragma once
#include <cstdint>
#include <string>

struct BaudChangeOutcome {
    bool confirmed = false; // the sensor answered the command within 1.5 s
    int openResult = 0;     // after a confirmation: result of opening the port at the new rate
    std::string text;       // "Baudrate-change OK!", the time-out text or the open error text

    // True when the port now runs at the new rate.
    bool reopened() const { return confirmed && openResult >= 0; }
};

// Sends CMD_SET_BAUDRATE with `baudIndex` on the port in use (PortNumber) and waits up to 1.5 s for the
// reply. On a reply the port is closed and opened again at the rate of `baudIndex`, configured for the
// sensor line; without one it keeps its former rate.
BaudChangeOutcome ChangeSensorBaudRate(std::uint16_t baudIndex);

// Opens `port` again at the rate of `baudIndex` with the fixed line settings and the receive handler.
// Returns the open result (0 or a negative code).
int ReopenSensorPort(int port, std::uint16_t baudIndex);
