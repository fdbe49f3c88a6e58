#include "gui/procedures/width_calibration.h"

#include "core/procedure_math.h"
#include "core/slope_units.h"
#include "core/status_texts.h"
#include "gui/display/measurement_state.h"
#include "gui/display/run_mode.h"
#include "gui/params/param_state.h"
#include "gui/procedures/procedure_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "ui/panel_ids.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kStopPause = 0.2; // seconds a press waits for a running loop to end
constexpr std::uint16_t kWidthEvalMode = 2;

int Cal() {
    return gShell.calibPanel;
}

void ApplyStep(procedures::CalibrationStep step) {
    const procedures::CalibrationControls c = procedures::ControlsFor(step);
    tk::SetCtrlDimmed(Cal(), CALPANEL_CheckStep1, !c.boxEnabled);
    tk::SetCtrlInt(Cal(), CALPANEL_CheckStep1, c.boxOn ? 1 : 0);
    tk::SetCtrlDimmed(Cal(), CALPANEL_ButtonAcceptObject1, !c.acceptEnabled);
    tk::SetCtrlDimmed(Cal(), CALPANEL_ButtonSaveCalValues, !c.saveEnabled);
}

// The slopes the sensor now holds go into the parameter set and both slope fields.
void TakeSlopes(const CalibrationSlopes& slopes) {
    gParams.set.para1.umSlope = slopes.slope;
    gParams.set.para1.umSlopeWidth = slopes.widthSlope;
    tk::SetCtrlDouble(Cal(), CALPANEL_Slope, SlopeToMicrometres(slopes.slope));
    tk::SetCtrlDouble(Cal(), CALPANEL_WidthSlope, SlopeToMicrometres(slopes.widthSlope));
}

void SetEvalModeSelector(std::uint16_t mode) {
    tk::SetCtrlInt(gShell.paraPanel1, PARAPANEL1_DROPevalmode, mode);
}

// Eval-Mode as it was when the calibration was activated; without an activation there is nothing to
// restore, and the mode stays as it is.
void RestoreEvalMode() {
    if (gProcedures.evalModeSaved)
        gParams.set.para0.evalMode = gProcedures.savedEvalMode;
}

// A press that needs the line ends a running loop first, and its commit comes after the pause that lets
// the loop end.
QCoro::Task<> StopRunningLoop() {
    gLink.stopRequest = 1;
    gProcedures.pressPauseEnds = tk::Timer() + kStopPause * gLink.pauseScale;
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        co_await link->stop(sensorlink::StopSends::Nothing);
    co_await PauseFor(kStopPause);
}

QCoro::Task<> AfterPressPause() {
    const double left = gProcedures.pressPauseEnds - tk::Timer();
    if (left > 0.0)
        co_await SleepFor(left);
}

void StartStopRunningLoop() {
    StartOperation(StopRunningLoop());
}

// CMD_CALIBRATION with `step`; `written` appears on the StatusLine once the frame has been written. The
// slopes the sensor now holds, or none when it did not reply in time.
QCoro::Task<std::optional<CalibrationSlopes>> SendCalibration(sensorlink::SensorLink::Calibration step,
                                                              CalibrationSlopes slopes = {},
                                                              const char* written = nullptr) {
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (!link)
        co_return std::nullopt;
    QMetaObject::Connection shown;
    if (written)
        shown = QObject::connect(link, &sensorlink::SensorLink::requestWritten, link,
                                 [written](quint16 command, quint16) {
                                     if (command == frame::CMD_CALIBRATION)
                                         ShowStatusLine(written);
                                 });
    const sensorlink::Outcome<CalibrationSlopes> reply = co_await link->calibration(step, slopes);
    QObject::disconnect(shown);
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.value;
}

QCoro::Task<> ActivateCalibration() {
    const auto slopes = co_await SendCalibration(sensorlink::SensorLink::Calibration::Start, {},
                                                 Text(Msg::CalibrationStarting));
    if (!slopes) {
        ShowStatusLine(Text(Msg::ReplyTimeout));
        // Nothing is measured: ACCEPT would take a stale value.
        ApplyStep(procedures::CalibrationStep::Idle);
        co_return;
    }
    TakeSlopes(*slopes);
    ShowStatusLine(Text(Msg::CalibrationActive));
    gProcedures.savedEvalMode = gParams.set.para0.evalMode;
    gProcedures.evalModeSaved = true;
    SetEvalModeSelector(kWidthEvalMode);
    tk::SetCtrlDimmed(Cal(), CALPANEL_CheckStep1, false);
    if (gLink.stopRequest == 1)
        StartOperation(RunMode());
}

QCoro::Task<> Step1Changed() {
    co_await AfterPressPause();
    const bool on = tk::GetCtrlInt(Cal(), CALPANEL_CheckStep1) == 1;
    tk::SetCtrlDimmed(Cal(), CALPANEL_ButtonAcceptObject1, !on);
    if (on)
        gProcedures.calibrationStarted = 0;
    // Every switching on activates anew; switching off only dims ACCEPT.
    if (gProcedures.calibrationStarted == 0) {
        gProcedures.calibrationStarted = 1;
        co_await ActivateCalibration();
    }
}

QCoro::Task<> AcceptObject() {
    co_await AfterPressPause();
    const std::uint16_t nominal = tk::GetCtrlU16(Cal(), CALPANEL_NominalWidthInput);
    if (const auto factor = procedures::WidthFactor(nominal, gMeasurement.measValue))
        gProcedures.widthFactor = *factor;
    tk::SetCtrlDouble(Cal(), CALPANEL_WidthFactorDisplay, gProcedures.widthFactor);
    ApplyStep(procedures::CalibrationStep::Accepted);
}

QCoro::Task<> SaveCalibrationValues() {
    // Without an accepted width the width slope would be 0 and wipe the sensor's calibration.
    if (!(gProcedures.widthFactor > 0.0)) {
        ShowStatusLine(Text(Msg::NoWidthAccepted));
        co_return;
    }
    const auto slope = SlopeFromMicrometres(tk::GetCtrlDouble(Cal(), CALPANEL_Slope));
    const auto widthSlope = procedures::SlopeFromFactor(gProcedures.widthFactor);
    if (!slope || !widthSlope) {
        ShowStatusLine(Text(Msg::SlopeOutOfRange));
        co_return;
    }
    gParams.set.para1.umSlope = *slope;
    gParams.set.para1.umSlopeWidth = *widthSlope;
    const auto stored = co_await SendCalibration(sensorlink::SensorLink::Calibration::Save,
                                                 {*slope, *widthSlope}, Text(Msg::CalibrationSaving));
    if (stored) {
        TakeSlopes(*stored);
        ShowStatusLine(Text(Msg::CalibrationInRam));
        RestoreEvalMode();
        SetEvalModeSelector(kWidthEvalMode);
        ApplyStep(procedures::CalibrationStep::Saved);
    } else {
        ShowStatusLine(Text(Msg::ReplyTimeout));
        ApplyStep(procedures::CalibrationStep::SaveFailed);
    }
}

void ShowFirstParameterPage() {
    const int main = gShell.mainPanel;
    tk::CallCtrlCallback(main, MAINPANEL_TOGGBTN_Para1, tk::EVENT_LEFT_CLICK);
    tk::CallCtrlCallback(main, MAINPANEL_TOGGBTN_Para1, tk::EVENT_COMMIT);
}

// Ends a running loop before the exit goes out.
QCoro::Task<> DiscardCalibration() {
    gLink.stopRequest = 1;
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        co_await link->stop(sensorlink::StopSends::Nothing);
    if (const auto slopes = co_await SendCalibration(sensorlink::SensorLink::Calibration::Exit)) {
        TakeSlopes(*slopes);
        ShowStatusLine(Text(Msg::CalibrationStopped));
        if (gProcedures.evalModeSaved) {
            RestoreEvalMode();
            SetEvalModeSelector(gParams.set.para0.evalMode);
        }
    } else {
        ShowStatusLine(Text(Msg::ReplyTimeout));
    }
    ApplyStep(procedures::CalibrationStep::Idle);
    gProcedures.calibrationStarted = 0;
    gProcedures.evalModeSaved = false;
    tk::SetCtrlDouble(Cal(), CALPANEL_WidthFactorDisplay, 0.0);
    ShowFirstParameterPage();
}

void StartStep1Changed() {
    StartOperation(Step1Changed());
}

void StartAcceptObject() {
    StartOperation(AcceptObject());
}

void StartDiscardCalibration() {
    StartOperation(DiscardCalibration());
}

} // namespace

int CC_CheckStep1(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event,
                              {.commit = &StartStep1Changed, .leftClick = &StartStopRunningLoop});
}

int CC_ButtonAcceptObject1(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event,
                              {.commit = &StartAcceptObject, .leftClick = &StartStopRunningLoop});
}

int CC_ButtonSaveCalValues(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_COMMIT)
        StartOperation(SaveCalibrationValues());
    return 0;
}

int CC_DiscardCalibration(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &StartDiscardCalibration});
}
