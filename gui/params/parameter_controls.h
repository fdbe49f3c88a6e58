// SEND and GET of the parameter set (to and from the sensor's RAM or EEPROM, or a parameter file), and the
// callbacks of the evaluation window's inputs.
#pragma once

struct Window;

void RegisterParameterCallbacks();

void SendParameters(Window& w);
// GET's press, before its release reads.
void PrepareGettingParameters(Window& w);
void GetParameters(Window& w);
