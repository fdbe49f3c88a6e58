#include "gui/procedures/width_calibration.h"
#include "gui/window/window.h"

#include "core/procedure_math.h"
#include "core/slope_units.h"
#include "core/status_texts.h"
#include "gui/display/run_mode.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/calibration_view.h"
#include "gui/window/control_states.h"
#include "gui/window/page_switch.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/procedure_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"
#include "model/sleep.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kStopPause = 0.2; // seconds a press waits for a running loop to end
constexpr std::uint16_t kWidthEvalMode = 2;
constexpr params::FieldRef kSlope = params::Wide(&params::Para1::umSlope);
constexpr params::FieldRef kWidthSlope = params::Wide(&params::Para1::umSlopeWidth);

CalibrationView& Page(Window& w) {
    return CalibrationViewOf(w);
}

void ApplyStep(Window& w, procedures::CalibrationStep step) {
    ApplyCalibrationStep(w, procedures::ControlsFor(step));
}

// Both slopes into the sensor's parameter set.
void SetSlopes(Window& w, const CalibrationSlopes& slopes) {
    w.sensor.editParameters([&slopes](params::ParameterSet& set) {
        set.para1.umSlope = slopes.slope;
        set.para1.umSlopeWidth = slopes.widthSlope;
    });
}

// The slopes the sensor now holds go into the parameter set and both slope fields.
void TakeSlopes(Window& w, const CalibrationSlopes& slopes) {
    SetSlopes(w, slopes);
    ShowParameter(w, kSlope, SlopeToMicrometres(slopes.slope));
    ShowParameter(w, kWidthSlope, SlopeToMicrometres(slopes.widthSlope));
}

void SetEvalModeSelector(Window& w, std::uint16_t mode) {
    ShowParameter(w, params::P0(&params::Para0::evalMode), mode);
}

// Eval-Mode as it was when the calibration was activated; without an activation there is nothing to
// restore, and the mode stays as it is.
void RestoreEvalMode(Window& w) {
    if (!w.procedures.evalModeSaved)
        return;
    w.sensor.editParameters(
        [&w](params::ParameterSet& set) { set.para0.evalMode = w.procedures.savedEvalMode; });
}

// A press that needs the line ends a running loop first, and its commit comes after the pause that lets
// the loop end.
QCoro::Task<> StopRunningLoop(Window& w) {
    w.sensor.stopLiveMode();
    w.procedures.pressPauseEnds = tk::Timer() + kStopPause * w.sensor.pauseScale();
    co_await w.sensor.stop(sensorlink::StopSends::Nothing);
    co_await PauseFor(w, kStopPause);
}

QCoro::Task<> AfterPressPause(Window& w) {
    const double left = w.procedures.pressPauseEnds - tk::Timer();
    if (left > 0.0)
        co_await model::SleepFor(left);
}

// CMD_CALIBRATION with `step`; `written` appears on the StatusLine once the frame has been written. The
// slopes the sensor now holds, or none when it did not reply in time.
QCoro::Task<std::optional<CalibrationSlopes>> SendCalibration(Window& w, sensorlink::CalibrationCommand step,
                                                              CalibrationSlopes slopes = {},
                                                              const char* written = nullptr) {
    if (!w.sensor.lineOpen())
        co_return std::nullopt;
    sensorlink::Outcome<CalibrationSlopes> reply;
    {
        const OnRequestWritten shown(w.sensor, frame::CMD_CALIBRATION, [&w, written](std::uint16_t) {
            if (written)
                ShowStatusLine(w, written);
        });
        reply = co_await w.sensor.calibration(step, slopes);
    }
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.value;
}

QCoro::Task<> ActivateCalibration(Window& w) {
    const auto slopes = co_await SendCalibration(w, sensorlink::CalibrationCommand::Start, {},
                                                 Text(Msg::CalibrationStarting));
    if (!slopes) {
        ShowStatusLine(w, Text(Msg::ReplyTimeout));
        // Nothing is measured: ACCEPT would take a stale value.
        ApplyStep(w, procedures::CalibrationStep::Idle);
        co_return;
    }
    TakeSlopes(w, *slopes);
    ShowStatusLine(w, Text(Msg::CalibrationActive));
    w.procedures.savedEvalMode = w.sensor.params().para0.evalMode;
    w.procedures.evalModeSaved = true;
    SetEvalModeSelector(w, kWidthEvalMode);
    EnableCalibrationStepBox(w);
    if (w.sensor.liveModeStopped())
        StartOperation(w, RunMode(w));
}

QCoro::Task<> Step1Changed(Window& w) {
    co_await AfterPressPause(w);
    const bool on = w.procedures.step1On;
    ApplyCalibrationAccept(w, on);
    if (on)
        w.procedures.calibrationStarted = 0;
    // Every switching on activates anew; switching off only dims ACCEPT.
    if (w.procedures.calibrationStarted == 0) {
        w.procedures.calibrationStarted = 1;
        co_await ActivateCalibration(w);
    }
}

QCoro::Task<> AcceptObject(Window& w) {
    co_await AfterPressPause(w);
    const std::uint16_t nominal = Page(w).nominalWidth();
    if (const auto factor = procedures::WidthFactor(nominal, w.sensor.measurement().measValue))
        w.procedures.widthFactor = *factor;
    Page(w).showWidthFactor(w.procedures.widthFactor);
    ApplyStep(w, procedures::CalibrationStep::Accepted);
}

QCoro::Task<> SaveCalibrationValues(Window& w) {
    // Without an accepted width the width slope would be 0 and wipe the sensor's calibration.
    if (!(w.procedures.widthFactor > 0.0)) {
        ShowStatusLine(w, Text(Msg::NoWidthAccepted));
        co_return;
    }
    const auto slope = SlopeFromMicrometres(ShownParameter(w, kSlope));
    const auto widthSlope = procedures::SlopeFromFactor(w.procedures.widthFactor);
    if (!slope || !widthSlope) {
        ShowStatusLine(w, Text(Msg::SlopeOutOfRange));
        co_return;
    }
    SetSlopes(w, {*slope, *widthSlope});
    const auto stored = co_await SendCalibration(w, sensorlink::CalibrationCommand::Save,
                                                 {*slope, *widthSlope}, Text(Msg::CalibrationSaving));
    if (stored) {
        TakeSlopes(w, *stored);
        ShowStatusLine(w, Text(Msg::CalibrationInRam));
        RestoreEvalMode(w);
        SetEvalModeSelector(w, kWidthEvalMode);
        ApplyStep(w, procedures::CalibrationStep::Saved);
    } else {
        ShowStatusLine(w, Text(Msg::ReplyTimeout));
        ApplyStep(w, procedures::CalibrationStep::SaveFailed);
    }
}

void ShowFirstParameterPage(Window& w) {
    ShowPage(w, Page::Evaluation);
}

// Ends a running loop before the exit goes out.
QCoro::Task<> DiscardCalibration(Window& w) {
    w.sensor.stopLiveMode();
    co_await w.sensor.stop(sensorlink::StopSends::Nothing);
    if (const auto slopes = co_await SendCalibration(w, sensorlink::CalibrationCommand::Exit)) {
        TakeSlopes(w, *slopes);
        ShowStatusLine(w, Text(Msg::CalibrationStopped));
        if (w.procedures.evalModeSaved) {
            RestoreEvalMode(w);
            SetEvalModeSelector(w, w.sensor.params().para0.evalMode);
        }
    } else {
        ShowStatusLine(w, Text(Msg::ReplyTimeout));
    }
    ApplyStep(w, procedures::CalibrationStep::Idle);
    w.procedures.calibrationStarted = 0;
    w.procedures.evalModeSaved = false;
    Page(w).showWidthFactor(0.0);
    ShowFirstParameterPage(w);
}

} // namespace

void StopRunningLoopForCalibration(Window& w) {
    StartOperation(w, StopRunningLoop(w));
}

void StartStep1Changed(Window& w) {
    StartOperation(w, Step1Changed(w));
}

void StartAcceptObject(Window& w) {
    StartOperation(w, AcceptObject(w));
}

void StartSaveCalibrationValues(Window& w) {
    StartOperation(w, SaveCalibrationValues(w));
}

void StartDiscardCalibration(Window& w) {
    StartOperation(w, DiscardCalibration(w));
}
