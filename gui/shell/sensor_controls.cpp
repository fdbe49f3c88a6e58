#include "gui/shell/sensor_controls.h"

#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "ui/panel_ids.h"

bool SensorLineUp() {
    return serial::IsOpen(gLink.portNumber) && !gLink.portLost;
}

void SetSensorControlsDimmed(int flag) {
    gShell.sensorControlsDimmed = flag >= 1;
    ApplySensorControls();
}

void ApplySensorControls(rules::Activity activity) {
    // A line that is gone counts as no line, whatever the identification said before or while it went:
    // SEND and GET stay for parameter files.
    const rules::Connection connection = !SensorLineUp()               ? rules::Connection::NoLine
                                         : gShell.sensorControlsDimmed ? rules::Connection::Refused
                                                                       : rules::Connection::Identified;
    const rules::SensorControls dim = rules::DecideSensorControls(connection, activity);
    const int main = gShell.mainPanel;
    tk::SetCtrlDimmed(main, MAINPANEL_BTNRun, dim.run);
    tk::SetCtrlDimmed(main, MAINPANEL_BTNVideo, dim.video);
    tk::SetCtrlDimmed(main, MAINPANEL_ButtonReset, dim.reset);
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_ButtonTeach, dim.teach);
    tk::SetCtrlDimmed(main, MAINPANEL_BTNSend, dim.send);
    tk::SetCtrlDimmed(main, MAINPANEL_BTNGet, dim.get);
}

void OnSensorLineLost() {
    gShell.lossAction = tk::UserActionCount();
    ApplySensorControls();
}
