// Opening the sensor's serial port with the fixed line settings and the receive handler.
#pragma once
#include <cstdint>

#include <qcoro/qcorotask.h>

// Opens `port` at the rate of `baudIndex` and reports the result text on both status lines; returns the
// open result. A device lost later stops running loops and reports its error the same way.
// A port whose device is a network server does not open here (see OpenSensorPortAsync).
int OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex);
// As OpenSensorPort for any port, without blocking; a server's failure is shown in its own words.
QCoro::Task<int> OpenSensorPortAsync(std::uint16_t port, std::uint16_t baudIndex);
// Configures an opened port for the sensor line: flushed queues and the 36-byte receive handler.
void ConfigureSensorLine(int port);
