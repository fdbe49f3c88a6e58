#include "identification.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "ui/panel_ids.h"

int IdentifySensor(int /*port*/) { return 0; }

void SetSensorControlsDimmed(int flag) {
    const bool dim = flag >= 1;
    for (int ctrl : {MAINPANEL_BTNRun, MAINPANEL_BTNVideo, MAINPANEL_BTNSend, MAINPANEL_BTNGet,
                     MAINPANEL_ButtonReset})
        tk::SetCtrlDimmed(gShell.mainPanel, ctrl, dim);
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_ButtonTeach, dim);
}
