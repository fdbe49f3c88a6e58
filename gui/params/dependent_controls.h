// Applying the rules' decision on the dependent controls to the panels.
#pragma once
#include "core/control_rules.h"

struct Window;

// Dims, enables, shows and hides the controls as the rules decided; controls without a decision stay.
void ApplyDependentControls(Window& w, const rules::DependentControls& decision);
// Applies what the rules decide for the user's choice of a mode, as the selector of `mode` shows it now.
void ApplyChosenMode(Window& w, rules::Trigger trigger, std::uint16_t rules::Modes::*mode);
