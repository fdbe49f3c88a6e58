// The controls that depend on the sensor and on the selectors, brought in line at start-up and again after a
// connection attempt has identified a sensor.
#pragma once

struct Window;

// Dims and shows the dependent controls by the selectors and the firmware, reads the AUTO threshold curve
// when it is in use, shows the tolerances in millimetres and sets up the help boxes and the address list.
void RefreshDependentControls(Window& w);
