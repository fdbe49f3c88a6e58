#include "gui/shell/sensor_controls.h"
#include "gui/shell/window.h"

#include "gui/params/parameter_pages.h"
#include "gui/shell/main_form.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"

bool SensorLineUp(Window& w) {
    return w.sensor.portOpen() && !w.sensor.portLost;
}

void SetSensorControlsDimmed(Window& w, int flag) {
    w.shell.sensorControlsDimmed = flag >= 1;
    ApplySensorControls(w);
}

rules::Connection SensorConnection(Window& w) {
    // A line that is gone counts as no line, whatever the identification said before or while it went.
    if (!SensorLineUp(w))
        return rules::Connection::NoLine;
    return w.shell.sensorControlsDimmed ? rules::Connection::Refused : rules::Connection::Identified;
}

void ApplySensorControls(Window& w, rules::Activity activity) {
    // Without a line SEND and GET stay for parameter files.
    const rules::SensorControls dim = rules::DecideSensorControls(SensorConnection(w), activity);
    tk::SetCtrlDimmed(MainForm(w).runButton, dim.run);
    tk::SetCtrlDimmed(MainForm(w).videoButton, dim.video);
    tk::SetCtrlDimmed(MainForm(w).resetButton, dim.reset);
    tk::SetCtrlDimmed(SignalForm(w).teachButton, dim.teach);
    tk::SetCtrlDimmed(MainForm(w).sendButton, dim.send);
    tk::SetCtrlDimmed(MainForm(w).getButton, dim.get);
}

void OnSensorLineLost(Window& w) {
    w.shell.lossAction = w.userActions.count();
    ApplySensorControls(w);
}
