// Gives every parameter control the range of its field, from core's table of parameter limits.
#pragma once

struct Window;

// Sets the minimum and maximum of each numeric input and slider that edits a parameter field, for the
// current sensor profile. Runs once the panels are loaded and again whenever a profile changes the limits.
void ApplyParameterLimits(Window& w);
