// Right-click help: a short text in a box beside the control; a second right click hides it again.
#pragma once
#include <string>

struct Window;

// Places, toggles and fills the help box of `control`; false when the control has no help text.
bool RequestHelp(Window& w, int panel, int control);
// The help text of a control, by its callback name ("" when it has none).
std::string HelpTextFor(Window& w, const std::string& callback);

// A callback that only answers right clicks with the help text.
int HelpOnlyCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Registers the help boxes' callbacks and a help-only callback for every control not yet registered.
void RegisterHelpCallbacks();
