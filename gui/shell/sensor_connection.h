// Connecting to the sensor as the user sees it: the port number shown, the identification steps with their
// texts, popups and the controls that need a sensor.
#pragma once
#include "gui/shell/sensor_controls.h"

#include <cstdint>

// Shows `port` on the main panel and opens it at the rate of `baudIndex`; returns the open result.
int ConnectSensorPort(std::uint16_t port, std::uint16_t baudIndex);
// Identifies the sensor on `port`: the echo result (1, 0, -1) or, once the hardware information was asked
// for, that read's result (1, 0).
int IdentifySensor(int port);
