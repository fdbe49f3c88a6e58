// Shows the whole ParameterSet in the controls, with the dimming that depends on modes and firmware.
#pragma once
#include "params/control_rules.h"

void ApplyParameterSet();

// Dims, enables, shows and hides the controls as the rules decided; controls without a decision stay.
void ApplyDependentControls(const rules::DependentControls& decision);
// The mode values of the ParameterSet, as the rules look at them.
rules::Modes ModesOfSet();
