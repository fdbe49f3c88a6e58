/*
 * Picks one action from the control's table by event and runs it after the switch; a right click
 * asks for help instead.
 */
#include "gui/shell/control_events.h"
#include "gui/shell/window.h"

#include "gui/params/help_texts.h"
#include "gui/toolkit/toolkit.h"

int HandleControlEvent(Window& w, int panel, int control, int event, const ControlActions& actions) {
    void (*action)(Window&) = nullptr;
    switch (event) {
    case tk::EVENT_COMMIT:
        action = actions.commit;
        break;
    case tk::EVENT_VAL_CHANGED:
        action = actions.valueChanged;
        break;
    case tk::EVENT_KEYPRESS:
        // Without the flag the action stays null, so the key press does nothing.
        if (actions.keyPressAsLeftClick)
            action = actions.leftClick;
        break;
    case tk::EVENT_LEFT_CLICK:
        action = actions.leftClick;
        break;
    case tk::EVENT_RIGHT_CLICK:
        RequestHelp(w, panel, control);
        break;
    default:
        break;
    }
    if (action)
        action(w);
    return 0;
}
