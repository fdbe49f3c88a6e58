// Connecting to the sensor as the user sees it: the port number shown, the identification steps with their
// texts, popups and the controls that need a sensor.
#pragma once
#include "gui/window/control_states.h"

#include <qcoro/qcorotask.h>

#include <cstdint>

struct Window;

// Shows `port` on the main panel and opens it at the rate of `baudIndex` without blocking; the result text
// goes on both status lines, a server's failure in its own words. Returns the open result.
// What the window does when the open device goes away: running loops end, the loss is reported once.
void WatchForPortLoss(Window& w);
QCoro::Task<int> ConnectSensorPort(Window& w, std::uint16_t port, std::uint16_t baudIndex);
// Identifies the sensor on the open port's link: the echo result (1, 0, -1) or, once the hardware
// information was asked for, that read's result (1, 0). The sensor controls are dimmed while it runs.
QCoro::Task<int> IdentifySensor(Window& w);
// Sends the dummy frame on the open port's link and shows on the StatusLine whether it was written.
QCoro::Task<> SendDummyFrameShown(Window& w);
// Asks a running live mode to end: stopLiveMode and, while one runs, a stop of what waits on the link.
void EndLiveMode(Window& w);
// Resumes once the window's other operations have ended, the caller's own being the one left: a port about
// to be closed and opened again has nothing running on it.
QCoro::Task<> OtherOperationsEnded(Window& w);
