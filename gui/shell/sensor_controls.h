// The sensor controls (RUN, VIDEO, SEND, GET, RESET, TEACH): whether they can be used follows the
// connection state, and every place that ends a mode or changes the connection sets them from here.
#pragma once
#include "core/control_rules.h"

struct Window;

// A port is open and has not gone away since it was opened.
bool SensorLineUp(Window& w);
// The connection as the sensor controls see it.
rules::Connection SensorConnection(Window& w);
// Marks the connected sensor as refused or not answering (1) or as identified (0), then applies it; any value
// above 1 counts as 1.
void SetSensorControlsDimmed(Window& w, int flag);
// Dims or enables the sensor controls as the connection and what holds the line allow (the rule is the
// core's): all six are dimmed for a sensor that was refused or did not answer; without an open line RUN,
// VIDEO, RESET and TEACH are dimmed while SEND and GET stay usable for parameter files (with the sensor as
// their memory they say that none is connected).
void ApplySensorControls(Window& w, rules::Activity activity = rules::Activity::Idle);
// The open device went away: what needs the sensor is dimmed, and the texts of the action that was running
// are held back so that the loss stays on the StatusLine until the user's next action.
void OnSensorLineLost(Window& w);
