// One control callback for many controls: what a control does on each event, with help on a right click.
#pragma once

struct Window;

// What a control does on each event; a right click always shows its help text.
struct ControlActions {
    void (*commit)(Window& w) = nullptr;
    void (*valueChanged)(Window& w) = nullptr;
    void (*leftClick)(Window& w) = nullptr; // also a key press when `keyPressAsLeftClick`
    bool keyPressAsLeftClick = false;
};
// Runs the action for `event`; returns 0 as every control callback does.
int HandleControlEvent(Window& w, int panel, int control, int event, const ControlActions& actions);
