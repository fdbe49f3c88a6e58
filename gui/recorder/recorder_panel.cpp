/*
 * Connects the recorder page's widgets with the window's recording. Buttons start free functions
 * on the window, edits of the timing go into the plan in window_.recorder, and a recording reports
 * back through the RecorderView overrides. The constructor copies the form's first timing into the
 * plan; the controls act only after wireUserActions has run. The timing slots store the new value
 * first and then show the duration previewed from it.
 */
#include "gui/recorder/recorder_panel.h"
#include "gui/window/recorder_form.h"
#include "gui/window/window.h"

#include "core/recorder_file.h"
#include "gui/recorder/data_recorder.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shown_parameters.h"

#include <QSignalBlocker>

#include <initializer_list>

namespace {

constexpr std::uint32_t kBoxGreen = 0x008000;
constexpr std::uint32_t kBoxGrey = 0xE0E0E0;
constexpr std::uint32_t kBoxRed = 0xFF0000;
constexpr std::uint32_t kTextWhite = 0xFFFFFF;
constexpr std::uint32_t kTextBlue = 0x0000FF;

using Widgets = std::initializer_list<QWidget*>;

} // namespace

const Ui::RecorderPanel& RecorderForm(Window& w) {
    return w.recorderPage->form();
}

RecorderView& RecorderViewOf(Window& w) {
    return *w.recorderPage;
}

RecorderPanel::RecorderPanel(Window& window) : window_(window) {
    // The inputs exist only once this has run, so it must stay ahead of the reads below. No slot
    // is connected yet, hence the two values are copied by hand.
    ui_.setupUi(this);
    // The plan starts as the form shows it; the user's changes reach it through the slots.
    window_.recorder.increment = ui_.incrementInput->value();
    // The plan holds 16 bits: the cast keeps 0 to 65535 and would turn 65536 into 0, so the
    // input's range must stay inside that.
    window_.recorder.sampleCount = static_cast<std::uint16_t>(ui_.sampleCountInput->value());
}

// Values the program sets raise none of these: the window sets them with the signals blocked.
void RecorderPanel::wireUserActions() {
    Window& w = window_;
    connect(ui_.startButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &StartRecording));
    // STOP ends the recording on the press and enables START again on the release.
    connect(ui_.stopButton, &QAbstractButton::pressed, this, tk::CountedAction(w, &StopRecordingOnPress));
    connect(ui_.stopButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &StopRecordingOnRelease));
    connect(ui_.fileButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, &StartChoosingRecorderFile));
    // These three slots open a UserActionScope themselves, so they are connected without
    // CountedAction.
    connect(ui_.sampleCountInput, &QSpinBox::valueChanged, this, &RecorderPanel::sampleCountChanged);
    connect(ui_.incrementInput, &QDoubleSpinBox::valueChanged, this, &RecorderPanel::incrementChanged);
    // A combo box emits activated only for a user's choice, also when the same entry is chosen
    // again; valueChanged above would follow a value set by the program too.
    connect(ui_.transferModeSelector, &QComboBox::activated, this, &RecorderPanel::transferModeChosen);
}

std::vector<QWidget*> RecorderPanel::controls() const {
    return {ui_.fileButton,       ui_.fileNameBox,     ui_.transferModeSelector, ui_.incrementInput,
            ui_.sampleCountInput, ui_.startButton,     ui_.stopButton,           ui_.statusBox,
            ui_.dateField,        ui_.timeField,       ui_.sampleCounter,        ui_.durationDays,
            ui_.durationHours,    ui_.durationMinutes, ui_.durationSeconds};
}

void RecorderPanel::showFile(const std::string& path) {
    tk::SetCtrlString(ui_.fileNameBox, path);
    tk::SetCtrlTooltip(ui_.fileNameBox, path);
}

void RecorderPanel::showDate(const std::string& date) {
    tk::SetCtrlString(ui_.dateField, date);
}

void RecorderPanel::showBox(const std::string& text) {
    tk::SetCtrlString(ui_.statusBox, text);
}

void RecorderPanel::paintBox(BoxStyle style) {
    // A style other than Running and Completed falls through to red, with white bold text below,
    // so a new BoxStyle would look like a failure until it gets a case here.
    const std::uint32_t background = style == BoxStyle::Running     ? kBoxGreen
                                     : style == BoxStyle::Completed ? kBoxGrey
                                                                    : kBoxRed;
    tk::SetCtrlColor(ui_.statusBox, background);
    tk::SetCtrlTextColor(ui_.statusBox, style == BoxStyle::Completed ? kTextBlue : kTextWhite);
    tk::SetCtrlBold(ui_.statusBox, style != BoxStyle::Completed);
}

void RecorderPanel::showSampleCount(int samples) {
    tk::SetCtrlInt(ui_.sampleCounter, samples);
}

void RecorderPanel::showDuration(std::int32_t seconds) {
    const recorder::Duration d = recorder::SplitDuration(seconds);
    tk::SetCtrlInt(ui_.durationDays, d.days);
    tk::SetCtrlInt(ui_.durationHours, d.hours);
    tk::SetCtrlInt(ui_.durationMinutes, d.minutes);
    tk::SetCtrlInt(ui_.durationSeconds, d.seconds);
}

// Leaves the box's text, the file and the duration alone. The counter goes to 0 so that the last
// recording's count does not stand beside the new start time.
void RecorderPanel::showRecordingStarted(const std::string& date, const std::string& time) {
    paintBox(BoxStyle::Running);
    tk::SetCtrlString(ui_.dateField, date);
    tk::SetCtrlString(ui_.timeField, time);
    showSampleCount(0);
}

// ---- the user's actions -------------------------------------------------------------------------------

void RecorderPanel::sampleCountChanged(int sampleCount) {
    const tk::UserActionScope action(window_.userActions);
    RecorderState& plan = window_.recorder;
    plan.sampleCount = static_cast<std::uint16_t>(sampleCount);
    // The preview reads the count just stored, so the assignment comes first. Without a preview
    // the duration fields keep what they showed.
    if (auto seconds = recorder::PreviewAfterCountChange(plan.sampleCount, plan.increment))
        showDuration(*seconds);
}

// The service code as the increment opens the calibration page's flash writing and slope.
void RecorderPanel::incrementChanged(double increment) {
    const tk::UserActionScope action(window_.userActions);
    RecorderState& plan = window_.recorder;
    plan.increment = increment;
    if (auto seconds = recorder::PreviewAfterIncrementChange(plan.sampleCount, plan.increment))
        showDuration(*seconds);
    if (plan.increment == static_cast<double>(plan.serviceCode))
        OpenServiceControls(window_);
}

// The mode reaches the parameter set when the parameters are next collected from what the controls show;
// the IN0 function follows it at once.
void RecorderPanel::transferModeChosen() {
    const tk::UserActionScope action(window_.userActions);
    const auto rule = ApplyTransferModeControls(window_);
    if (!rule)
        return;
    // An edge-triggered mode shows 1 whatever the parameter set holds; the other modes show the
    // set's own value. Mode 1 thus shows 1, and mode 0 chosen after it shows extInputMode as it
    // then stands.
    ShowParameter(window_, params::P0(&params::Para0::extInputMode),
                  rule->in0Trigger ? 1 : window_.sensor.params().para0.extInputMode);
}
