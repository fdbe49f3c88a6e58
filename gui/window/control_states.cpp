/*
 * Turns the window's state into dimmed, enabled, shown and hidden controls. Most functions gather
 * the facts (the line, the shown modes, the firmware version, a profile), let the rules decide,
 * and write the answer through the toolkit. A rule's answer may be empty, which leaves the control
 * as it is, so the last function to speak of a control wins and the order of calls matters. Some
 * answers are also stored in the window, such as whether the file choice is dimmed, because later
 * calls restore controls from them.
 */
#include "gui/window/control_states.h"
#include "gui/window/window.h"

#include "core/port_address.h"
#include "core/port_texts.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/calibration_form.h"
#include "gui/window/main_form.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/recorder_form.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"

#include <QWidget>

#include <initializer_list>
#include <utility>

namespace {

using Widgets = std::initializer_list<QWidget*>;

// An empty `dimmed` means the rule says nothing about these controls; it is different from false,
// which enables them.
void Dim(Widgets controls, std::optional<bool> dimmed) {
    if (dimmed)
        for (QWidget* control : controls)
            tk::SetCtrlDimmed(control, *dimmed);
}

void Show(Widgets controls, std::optional<bool> shown) {
    if (shown)
        for (QWidget* control : controls)
            tk::SetCtrlVisible(control, *shown);
}

} // namespace

// ---- the connection ----

bool SensorLineUp(Window& w) {
    // A lost port can still be open, so both are asked.
    return w.sensor.portOpen() && !w.sensor.portLost();
}

rules::Connection SensorConnection(Window& w) {
    // A line that is gone counts as no line, whatever the identification said before or while it went.
    if (!SensorLineUp(w))
        return rules::Connection::NoLine;
    // The dimmed flag doubles as the outcome of the identification: on a line that is up, a set
    // flag means the sensor was refused and a cleared one that it was identified.
    return w.shell.sensorControlsDimmed ? rules::Connection::Refused : rules::Connection::Identified;
}

void SetSensorControlsDimmed(Window& w, int flag) {
    // The flag must be stored before the controls are applied, since SensorConnection reads it.
    // Any value of 1 or more dims; 0 and negative values enable, though only as far as the line is
    // up.
    w.shell.sensorControlsDimmed = flag >= 1;
    ApplySensorControls(w);
}

void OnSensorLineLost(Window& w) {
    w.shell.lossAction = w.userActions.count();
    // The identification flag stays as it was: SensorConnection looks at the line first and
    // answers NoLine regardless of it.
    ApplySensorControls(w);
}

// ---- the sensor controls and the live display ----

void ShowConnection(Window& w) {
    // An operation that outlives the window (its panels discarded) has nothing to show it on.
    if (!w.shell.mainPanel)
        return;
    const rules::Connection connection = SensorConnection(w);
    // The port in use as the user named it (a device path, a stable name, a server's address).
    const std::string device = w.sensor.devicePathFor(w.sensor.portNumber());
    const bool server = ParsePortAddress(device).kind != PortKind::Serial;
    const Ui::MainPanel& main = MainForm(w);
    // The caption is set before it is measured below, because a label that fits its text changes
    // width between "Server" and "COM port".
    tk::SetCtrlString(main.lblCOMPort, server ? "Server" : "COM port");
    tk::SetCtrlString(main.serverAddressDisplay, server ? device : std::string());
    tk::SetCtrlVisible(main.serverAddressDisplay, server);
    tk::SetCtrlVisible(main.portNumberDisplay, !server);
    // The caption stands left of the field shown.
    constexpr int kCaptionGap = 6;
    // Only one of the two fields is visible, and the caption is aligned to that one. The cast
    // gives both branches of the choice a common type.
    const tk::Rect field =
        tk::GetCtrlRect(w.shell.mainPanel,
                        server ? static_cast<QWidget*>(main.serverAddressDisplay) : main.portNumberDisplay);
    const tk::Rect caption = tk::GetCtrlRect(w.shell.mainPanel, main.lblCOMPort);
    // The caption ends 6 design units before the field: with the field at left 200 and a caption
    // 60 wide, it is placed at 134.
    tk::SetCtrlPos(main.lblCOMPort, field.left - caption.width - kCaptionGap, field.top);
    const TitleConnection title{.lineOpen = connection != rules::Connection::NoLine,
                                .identified = connection == rules::Connection::Identified,
                                .firmwareText = w.sensor.firmwareInfo(),
                                .portNumber = w.sensor.portNumber(),
                                .device = device,
                                .server = server,
                                .baud = BaudRateForIndex(w.sensor.baudIndex())};
    w.shell.mainPanel->setWindowTitle(QString::fromStdString(WindowTitle(w.shell.programName, title)));
}

void ApplySensorControls(Window& w, rules::Activity activity) {
    ShowConnection(w);
    const rules::SensorControls dim = rules::DecideSensorControls(SensorConnection(w), activity);
    const Ui::MainPanel& main = MainForm(w);
    const std::pair<QWidget*, bool> controls[] = {
        {main.runButton, dim.run},   {main.videoButton, dim.video},          {main.resetButton, dim.reset},
        {main.sendButton, dim.send}, {SignalForm(w).teachButton, dim.teach}, {main.getButton, dim.get}};
    // These answers are plain booleans, so each call overwrites the six buttons, including a state
    // that another function gave them.
    for (const auto& [control, dimmed] : controls)
        tk::SetCtrlDimmed(control, dimmed);
}

void ApplyLiveControls(Window& w, rules::Activity activity) {
    ApplySensorControls(w, activity);
    // The sensor buttons were just set for the same activity; the graphs and their buttons depend
    // on the video threshold mode shown as well.
    const rules::LivePanel d = rules::DecideLivePanel(activity, ShownModes(w).videoThdMode);
    const Ui::MainPanel& main = MainForm(w);
    Show({main.rollGraph}, d.rollGraphShown);
    Show({main.videoGraph}, d.videoGraphShown);
    Show({main.spareGraph}, d.spareGraphShown);
    Show({main.zoomButton}, d.zoomShown);
    Show({main.rawButton}, d.rawShown);
    tk::SetCtrlDimmed(SignalForm(w).saveThresholdButton, d.saveThresholdDimmed);
}

// ---- the parameter pages ----

void ApplyDependentControls(Window& w, const rules::DependentControls& d) {
    const Ui::MainPanel& main = MainForm(w);
    const Ui::EvaluationPage& evaluation = EvaluationForm(w);
    const Ui::SignalPage& signal = SignalForm(w);
    Dim({signal.externalInputSelector}, d.extInputDimmed);
    Dim({evaluation.upperToleranceInput, evaluation.lowerToleranceInput}, d.toleranceInputsDimmed);
    Dim({evaluation.toleranceModeSelector}, d.toleranceModeDimmed);
    Show({main.analogOutDisplay, main.analogMaxDisplay, main.analogMinDisplay, main.resetButton,
          main.analogGroup},
         d.analogGroupVisible);
    Dim({signal.saveThresholdButton}, d.saveThresholdDimmed);
    Dim({signal.curveSwitchSelector}, d.curveSwitchDimmed);
    Dim({signal.powerSlider}, d.powerSliderDimmed);
    // The slider's state is also recorded in the window, and only when the rule spoke of it, so
    // the record keeps the last decision.
    if (d.powerSliderDimmed)
        w.params.shown.powerSliderDimmed = *d.powerSliderDimmed;
    Dim({evaluation.triggerPixelInput, main.triggerPixelsDisplay}, d.triggerPixelDimmed);
    Dim({evaluation.internalTriggerSelector}, d.intTriggerDimmed);
    // The rules speak of the transfer mode when the selector has just been set (start-up, a set shown): the
    // recorder's controls follow the mode shown, not the one chosen before.
    if (d.incrementTimeDimmed) {
        // The direct setting comes first because the transfer mode's rule sets the same input
        // again and has the last word. It stands by itself when that rule is empty or a recording
        // runs.
        tk::SetCtrlDimmed(RecorderForm(w).incrementInput, *d.incrementTimeDimmed);
        ApplyTransferModeControls(w);
    }
    // The video graph excludes the other two: true shows it and hides the roll and spare graphs,
    // false does the reverse, and an empty answer touches none of them.
    if (d.videoGraphShown) {
        Show({main.videoGraph}, *d.videoGraphShown);
        Show({main.rollGraph, main.spareGraph}, !*d.videoGraphShown);
    }
}

// `mode` selects one member of Modes, and only that one is copied from the modes shown; the others
// keep the defaults of a fresh Modes, so the rules are asked about the selector just changed.
void ApplyChosenMode(Window& w, rules::Trigger trigger, std::uint16_t rules::Modes::*mode) {
    rules::Modes modes;
    modes.*mode = ShownModes(w).*mode;
    ApplyDependentControls(
        w, rules::DecideDependentControls(trigger, modes, w.sensor.profile().firmwareVersion));
}

void ApplyProfileControls(Window& w, const profiles::Profile& p) {
    const Ui::MainPanel& main = MainForm(w);
    // The pairs refer to the settings inside `p` without copying them, which is fine as they are
    // used only within this call.
    const std::pair<QWidget*, const profiles::ControlSetting&> presets[] = {
        {ParameterControl(w, params::P0(&params::Para0::hardwareMode)), p.hardwareMode},
        {ParameterControl(w, params::P0(&params::Para0::powerMode)), p.powerMode},
        {ParameterControl(w, params::P1(&params::Para1::integrationTime)), p.integrationTime},
        {SignalForm(w).curveSwitchSelector, p.curveSwitch}};
    for (const auto& [control, setting] : presets)
        Dim({control}, setting.dimmed);
    // This flag and the ones after it work in one direction: true changes the control, false
    // leaves it as earlier calls set it.
    if (p.lamp2Dimmed)
        tk::SetCtrlDimmed(main.output2Lamp, true);
    if (p.internalTriggerDimmed)
        Dim({EvaluationForm(w).internalTriggerSelector, EvaluationForm(w).triggerPixelInput,
             main.triggerPixelsDisplay},
            true);
    if (p.ccdSwitchDimmed)
        tk::SetCtrlDimmed(CalibrationForm(w).ccdOperationModeSwitch, true);
    // This holds until the next ApplySensorControls, which sets the SEND button again from the
    // connection and activity.
    if (p.sendEnabled)
        tk::SetCtrlDimmed(main.sendButton, false);
}

// ---- the recorder and the calibration pages ----

std::optional<rules::TransferModeRule> ApplyTransferModeControls(Window& w) {
    const auto rule = rules::DecideTransferMode(w.sensor.profile().firmwareVersion, ShownModes(w).rs232Mode);
    // While a recording runs the controls stay as ApplyRecordingControls set them. The rule is
    // still returned, so a result does not prove that the controls were changed; an empty one
    // means that no rule applies.
    if (!rule || w.recorder.recording)
        return rule;
    const Ui::RecorderPanel& recorder = RecorderForm(w);
    Dim({recorder.incrementInput, recorder.sampleCountInput}, rule->timingDimmed);
    // The answer is kept because ApplyRecordingControls dims the file button during a recording
    // and needs to know afterwards whether the mode allows it.
    w.recorder.fileChoiceDimmed = rule->recorderDimmed;
    Dim({recorder.startButton, recorder.fileButton, recorder.stopButton, recorder.fileNameBox},
        rule->recorderDimmed);
    return rule;
}

// The file choice must not delete or replace the file being written; the mode selector's rules would enable
// START and the file choice again (the recording keeps the mode it started with).
void ApplyRecordingControls(Window& w, bool recording) {
    const Ui::RecorderPanel& recorder = RecorderForm(w);
    if (recording) {
        Dim({recorder.startButton, recorder.fileButton, recorder.transferModeSelector}, true);
        Dim({recorder.dateField, recorder.timeField, recorder.sampleCounter, recorder.durationDays,
             recorder.durationHours, recorder.durationMinutes, recorder.durationSeconds},
            false);
        return;
    }
    Dim({recorder.startButton, recorder.transferModeSelector}, false);
    // Back to what the transfer mode last decided, not simply enabled: a mode that dims the file
    // choice still does so after the recording.
    tk::SetCtrlDimmed(recorder.fileButton, w.recorder.fileChoiceDimmed);
}

void EnableRecordingStart(Window& w) {
    tk::SetCtrlDimmed(RecorderForm(w).startButton, false);
}

void ApplyCalibrationStep(Window& w, const procedures::CalibrationControls& c) {
    const Ui::CalibrationPanel& calibration = CalibrationForm(w);
    // The calibration speaks of enabled controls and the toolkit of dimmed ones, hence the
    // negations.
    tk::SetCtrlDimmed(calibration.step1Check, !c.boxEnabled);
    // Setting the box through the toolkit raises no event, so the window's own record of the step
    // has to be written here or it would no longer match the box.
    w.procedures.step1On = c.boxOn;
    tk::SetCtrlInt(calibration.step1Check, c.boxOn ? 1 : 0);
    tk::SetCtrlDimmed(calibration.acceptButton, !c.acceptEnabled);
    tk::SetCtrlDimmed(calibration.saveButton, !c.saveEnabled);
}

void EnableCalibrationStepBox(Window& w) {
    tk::SetCtrlDimmed(CalibrationForm(w).step1Check, false);
}

void ApplyCalibrationAccept(Window& w, bool enabled) {
    tk::SetCtrlDimmed(CalibrationForm(w).acceptButton, !enabled);
}

void OpenServiceControls(Window& w) {
    const Ui::CalibrationPanel& calibration = CalibrationForm(w);
    // Being shown and being enabled are separate states: the button needs both before it can be
    // pressed.
    tk::SetCtrlVisible(calibration.objectiveChangeButton, true);
    Dim({calibration.objectiveChangeButton, calibration.slopeInput}, false);
}
