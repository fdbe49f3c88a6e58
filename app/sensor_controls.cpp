/*
 * Decides which sensor controls can be used from two conditions, a stored refusal and the state of
 * the serial line.
 */
#include "app/sensor_controls.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "ui/panel_ids.h"

// An open port is not enough: a line marked as lost counts as down.
bool SensorLineUp() {
    return serial::IsOpen(gLink.portNumber) && !gLink.portLost;
}

void SetSensorControlsDimmed(int flag) {
    gShell.sensorControlsDimmed = flag >= 1;
    ApplySensorControls();
}

void ApplySensorControls() {
    const bool refused = gShell.sensorControlsDimmed;
    const bool live = !refused && SensorLineUp();
    const int main = gShell.mainPanel;
    for (int ctrl : {MAINPANEL_BTNRun, MAINPANEL_BTNVideo, MAINPANEL_ButtonReset})
        tk::SetCtrlDimmed(main, ctrl, !live);
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_ButtonTeach, !live);
    // Send and Get depend on the refusal alone and stay usable without a line.
    for (int ctrl : {MAINPANEL_BTNSend, MAINPANEL_BTNGet})
        tk::SetCtrlDimmed(main, ctrl, refused);
}

void OnSensorLineLost() {
    gShell.lossAction = tk::UserActionCount();
    ApplySensorControls();
}
