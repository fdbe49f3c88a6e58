// Line check at connection time and identification of the sensor: echo, firmware text, hardware information.
#pragma once

// Identifies the sensor on `port`: the echo result (1, 0, -1) or, once the hardware information was asked
// for, that read's result (1, 0).
int IdentifySensor(int port);
// 1 when the sensor answered with the sync word, 0 when it answered without it, -1 on time-out.
int EchoCheck(int port);
// Reads the raw firmware text; returns the number of bytes that were waiting (72 or more is success).
int ReadFirmwareInfo();
// Dims (flag >= 1) or enables (0) the controls that talk to the sensor.
void SetSensorControlsDimmed(int flag);
