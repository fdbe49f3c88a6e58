// Opening the sensor's serial port with the fixed line settings and the receive handler.
#pragma once
#include <cstdint>

#include <qcoro/qcorotask.h>

// Opens `port` (a serial device or a network server) at the rate of `baudIndex` without blocking and reports
// the result text on both status lines, a server's failure in its own words; returns the open result. A
// device lost later stops running loops and reports its error the same way.
QCoro::Task<int> OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex);
