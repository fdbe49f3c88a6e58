// Right-click help: a short text in a box beside the control; a second right click hides it again.
#pragma once
#include <string>

class QWidget;
struct Window;

// The panels whose controls have help. Two panels may have controls of the same name (ACCEPT of the
// calibration page and of the connection dialog, STOP of the main panel and of the recorder page): help is
// looked up by panel and name.
enum class HelpPanel { Main, Evaluation, Signal, Calibration, Recorder, Connection };

// Places, toggles and fills the help box of `control` on `panel`; false when the control has no help text.
bool RequestHelp(Window& w, QWidget* panel, QWidget* control);
// The help text of the control named `control` on `panel` ("" when it has none).
std::string HelpTextFor(Window& w, HelpPanel panel, const std::string& control);
