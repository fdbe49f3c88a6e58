// Shows the whole ParameterSet in the controls, with the dimming that depends on modes and firmware.
#pragma once
#include "core/control_rules.h"

struct Window;

void ApplyParameterSet(Window& w);
