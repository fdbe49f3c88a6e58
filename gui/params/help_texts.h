// Right-click help: a short text in a box beside the control; a second right click hides it again.
#pragma once
#include <string>

class QWidget;
struct Window;

// Places, toggles and fills the help box of `control` on `panel`; false when the control has no help text.
bool RequestHelp(Window& w, QWidget* panel, QWidget* control);
// The help text of a control, by its object name ("" when it has none).
std::string HelpTextFor(Window& w, const std::string& control);
