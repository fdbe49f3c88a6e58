// Line check at connection time and identification of the sensor: echo, firmware text, hardware information.
#pragma once

// Identifies the sensor on `port`; 1 when the sensor was accepted.
int IdentifySensor(int port);
// Dims (flag >= 1) or enables (0) the controls that talk to the sensor.
void SetSensorControlsDimmed(int flag);
