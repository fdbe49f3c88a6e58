// SEND and GET of the parameter set (to and from the sensor's RAM or EEPROM, or a parameter file), and the
// evaluation window's inputs.
#pragma once

struct Window;

// The evaluation window's begin or end entered on the main panel.
void EvalBeginEntered(Window& w);
void EvalEndEntered(Window& w);

void SendParameters(Window& w);
// GET's press, before its release reads.
void PrepareGettingParameters(Window& w);
void GetParameters(Window& w);
