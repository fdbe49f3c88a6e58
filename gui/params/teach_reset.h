// TEACH: the sensor takes the position it measures now as its set point, and the tool reads both frames
// back. RESET: the sensor clears the extremes held for its analog output. Both may run inside run mode and
// hand it the next turn when they are done.
#pragma once

struct Window;

void TeachSetPoint(Window& w);
void ResetExtremes(Window& w);
