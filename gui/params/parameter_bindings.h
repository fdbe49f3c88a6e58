// Which parameter field each control shows and edits. Showing the set (ApplyParameterSet) and gathering it
// from the controls (CollectParameters) both walk this one table.
#pragma once
#include "core/parameter_set.h"
#include "gui/params/param_state.h"

#include <cstdint>
#include <span>

class QWidget;
struct Window;

enum class PanelRef { Main, Para1, Para2, Calib, Recorder };

enum class Conversion {
    Plain,          // the control holds the field's value
    Slope,          // micrometres per pixel: the field / 1024, shown with all ten binary places
    VideoThreshold, // shows Video-Thd-Fix; read into Video-Thd-Fix or Video-Thd-Auto by the mode read with it
    LiveWhenDimmed, // while dimmed the control shows a live value, not the user's: the field keeps its value
};

struct FieldBinding {
    PanelRef panel;
    int control; // its id on a toolkit panel (0 on a page that is a panel class)
    params::FieldRef field;
    Conversion conversion = Conversion::Plain;
    // The control on a page that is a panel class (null while the page is not there).
    QWidget* (*pageControl)(Window& w) = nullptr;
};

// In the order in which ApplyParameterSet writes the controls.
std::span<const FieldBinding> ParameterBindings();
// The control's widget (null while its panel is not loaded).
QWidget* BoundControl(Window& w, const FieldBinding& binding);
