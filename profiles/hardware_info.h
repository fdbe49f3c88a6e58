// Reading the sensor's hardware information and adapting the user interface to its model.
#pragma once

// 1 when a valid hardware-information reply came and its profile was applied, else 0.
int ReadHardwareInfo();
