// Taking the sensor's hardware information and adapting the user interface to its model.
#pragma once
#include "core/link_outcome.h"
#include "core/profile_table.h"

struct Window;

// Shows the outcome of the hardware-information request, which the sensor has taken into its profile
// already: 1 when the reply was valid and its model's profile was applied to the panels, else 0 (a time-out
// sets the time-out status text).
int TakeHardwareInfo(Window& w, sensorlink::Status status, const profiles::HardwareInfo& info);
