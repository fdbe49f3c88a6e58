// Opening the sensor's serial port with the fixed line settings and the receive handler.
#pragma once
#include <cstdint>

// Opens `port` at the rate of `baudIndex`; shows the result text on both status lines; returns the open
// result.
int OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex);
// Configures an opened port for the sensor line: flushed queues and the 36-byte receive handler.
void ConfigureSensorLine(int port);
