// What the parameter controls show, kept by the window as it writes a control and as the user edits one: the
// set as last shown, the user's changes since, and what a control shows in place of the set's value (the
// tolerance the sensor reports, the power it sets, the values old firmware has, a value its range pulled
// in). SEND and TEACH take the set from here, and the modes the pages show are read here: the controls are
// never read back.
#pragma once
#include "core/control_rules.h"
#include "core/parameter_set.h"
#include "gui/window/shown_values.h"

#include <cstdint>

class QWidget;
struct Window;

// The control of `field`.
QWidget* ParameterControl(Window& w, params::FieldRef field);
// Writes `value` into the control of `field` and keeps the number the control shows then.
void ShowParameter(Window& w, params::FieldRef field, double value);
// The number the control of `field` shows, and the same as a 16-bit word.
double ShownParameter(const Window& w, params::FieldRef field);
std::uint16_t ShownWord(const Window& w, params::FieldRef field);
// The modes the pages' selectors show (the transfer mode the recorder page's), and those of the sensor's
// parameter set, as the rules look at them.
rules::Modes ShownModes(const Window& w);
rules::Modes ModesOfSet(const Window& w);
// Gives the control of `field` its range and keeps the number it shows then (pulled into the range).
void SetParameterRange(Window& w, params::FieldRef field, double minimum, double maximum);

// The numbers the forms start with, kept before the window writes any control.
void KeepFormValues(Window& w);
// Keeps each number the user gives a parameter control. Wired before the panels' own slots, which then find
// the new number here.
void KeepParameterEdits(Window& w);
