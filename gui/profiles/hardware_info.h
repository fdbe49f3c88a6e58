// Reading the sensor's hardware information and adapting the user interface to its model.
#pragma once

// Reads the hardware information into the profile state; 1 when the reply was valid and its profile was
// applied to the panels, else 0.
int ReadHardwareInfo();
