// Which parameter field each control shows and edits. Showing the set (ApplyParameterSet), keeping what the
// controls show (ShownParameters) and gathering the set from it (CollectParameters) walk this one table.
#pragma once
#include "core/parameter_set.h"
#include "gui/window/shown_values.h"

#include <cstddef>
#include <cstdint>
#include <span>

class QWidget;
struct Window;

enum class Conversion {
    Plain,          // the control holds the field's value
    Slope,          // micrometres per pixel: the field / 1024, shown with all ten binary places
    VideoThreshold, // shows Video-Thd-Fix; read into Video-Thd-Fix or Video-Thd-Auto by the mode read with it
    LiveWhenDimmed, // while dimmed the control shows a live value, not the user's: the field keeps its value
};

struct FieldBinding {
    params::FieldRef field;
    QWidget* (*control)(Window& w); // the control on its page or panel
    Conversion conversion = Conversion::Plain;
    // The input takes any 16-bit number and corrects what the user typed when the entry is finished (the
    // evaluation window, the set point, the two tolerances): 2000 typed into the evaluation end becomes the
    // window's end instead of being refused key by key.
    bool correctedWhenEntered = false;
};

// In the order in which ApplyParameterSet writes the controls.
std::span<const FieldBinding> ParameterBindings();
// The place of `field`'s binding in ParameterBindings(); every field a control shows has one.
std::size_t BindingIndex(params::FieldRef field);
// The binding of `field`, or null for a field no control shows.
const FieldBinding* FindBinding(params::FieldRef field);
