// Applying the rules' decision on the dependent controls to the panels.
#pragma once
#include "core/control_rules.h"

struct Window;

// Dims, enables, shows and hides the controls as the rules decided; controls without a decision stay.
void ApplyDependentControls(Window& w, const rules::DependentControls& decision);
