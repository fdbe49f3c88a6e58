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
#include "link/procedure_commands.h"
#include "link/wait.h"
#include "ui/panel_ids.h"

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

// A press that needs the line ends a running loop first.
void StopRunningLoop() {
    gLink.stopRequest = 1;
    tk::ProcessSystemEvents();
    Pause(kStopPause);
}

void ActivateCalibration() {
    const auto slopes = SendCalibrationCommand(CALIBRATION_START, {}, Text(Msg::CalibrationStarting));
    if (!slopes) {
        ShowStatusLine(Text(Msg::ReplyTimeout));
        // Nothing is measured: ACCEPT would take a stale value.
        ApplyStep(procedures::CalibrationStep::Idle);
        return;
    }
    TakeSlopes(*slopes);
    ShowStatusLine(Text(Msg::CalibrationActive));
    gProcedures.savedEvalMode = gParams.set.para0.evalMode;
    gProcedures.evalModeSaved = true;
    SetEvalModeSelector(kWidthEvalMode);
    tk::ProcessSystemEvents();
    tk::SetCtrlDimmed(Cal(), CALPANEL_CheckStep1, false);
    if (gLink.stopRequest == 1)
        StartOperation(RunMode());
}

void Step1Changed() {
    const bool on = tk::GetCtrlInt(Cal(), CALPANEL_CheckStep1) == 1;
    tk::SetCtrlDimmed(Cal(), CALPANEL_ButtonAcceptObject1, !on);
    if (on)
        gProcedures.calibrationStarted = 0;
    // Every switching on activates anew; switching off only dims ACCEPT.
    if (gProcedures.calibrationStarted == 0) {
        gProcedures.calibrationStarted = 1;
        ActivateCalibration();
    }
}

void AcceptObject() {
    const std::uint16_t nominal = tk::GetCtrlU16(Cal(), CALPANEL_NominalWidthInput);
    if (const auto factor = procedures::WidthFactor(nominal, gMeasurement.measValue))
        gProcedures.widthFactor = *factor;
    tk::SetCtrlDouble(Cal(), CALPANEL_WidthFactorDisplay, gProcedures.widthFactor);
    ApplyStep(procedures::CalibrationStep::Accepted);
}

void SaveCalibrationValues() {
    // Without an accepted width the width slope would be 0 and wipe the sensor's calibration.
    if (!(gProcedures.widthFactor > 0.0)) {
        ShowStatusLine(Text(Msg::NoWidthAccepted));
        return;
    }
    const auto slope = SlopeFromMicrometres(tk::GetCtrlDouble(Cal(), CALPANEL_Slope));
    const auto widthSlope = procedures::SlopeFromFactor(gProcedures.widthFactor);
    if (!slope || !widthSlope) {
        ShowStatusLine(Text(Msg::SlopeOutOfRange));
        return;
    }
    gParams.set.para1.umSlope = *slope;
    gParams.set.para1.umSlopeWidth = *widthSlope;
    const auto stored =
        SendCalibrationCommand(CALIBRATION_SAVE, {*slope, *widthSlope}, Text(Msg::CalibrationSaving));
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
    tk::ProcessSystemEvents();
}

void ShowFirstParameterPage() {
    const int main = gShell.mainPanel;
    tk::CallCtrlCallback(main, MAINPANEL_TOGGBTN_Para1, tk::EVENT_LEFT_CLICK);
    tk::CallCtrlCallback(main, MAINPANEL_TOGGBTN_Para1, tk::EVENT_COMMIT);
}

void DiscardCalibration() {
    gLink.stopRequest = 1;
    if (const auto slopes = SendCalibrationCommand(CALIBRATION_EXIT)) {
        TakeSlopes(*slopes);
        ShowStatusLine(Text(Msg::CalibrationStopped));
        if (gProcedures.evalModeSaved) {
            RestoreEvalMode();
            SetEvalModeSelector(gParams.set.para0.evalMode);
        }
        tk::ProcessSystemEvents();
    } else {
        ShowStatusLine(Text(Msg::ReplyTimeout));
    }
    ApplyStep(procedures::CalibrationStep::Idle);
    gProcedures.calibrationStarted = 0;
    gProcedures.evalModeSaved = false;
    tk::SetCtrlDouble(Cal(), CALPANEL_WidthFactorDisplay, 0.0);
    ShowFirstParameterPage();
}

} // namespace

int CC_CheckStep1(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event,
                              {.commit = &Step1Changed, .leftClick = &StopRunningLoop});
}

int CC_ButtonAcceptObject1(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event,
                              {.commit = &AcceptObject, .leftClick = &StopRunningLoop});
}

int CC_ButtonSaveCalValues(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_COMMIT)
        SaveCalibrationValues();
    return 0;
}

int CC_DiscardCalibration(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &DiscardCalibration});
}
