#include "gui/params/signal_page.h"
#include "gui/window/window.h"

#include "core/parameter_bounds.h"
#include "gui/display/video_threshold.h"
#include "gui/params/teach_reset.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shown_parameters.h"

#include <QLabel>

const Ui::SignalPage& SignalForm(Window& w) {
    return w.signalPage->form();
}

SignalPage::SignalPage(Window& window) : window_(window) {
    ui_.setupUi(this);
    // As the form starts.
    window_.video.curveSwitch = tk::GetCtrlU16(ui_.curveSwitchSelector);
}

// Values the program sets raise none of these: the window sets them with the signals blocked (and shows a
// slider's value beside it as it sets it). A parameter control's new value is kept before these run.
void SignalPage::wireUserActions() {
    Window& w = window_;
    connect(ui_.powerModeSelector, &QComboBox::activated, this, tk::CountedAction(w, [](Window& window) {
                ApplyChosenMode(window, rules::Trigger::PowerModeChosen, &rules::Modes::powerMode);
            }));
    connect(ui_.hardwareModeSelector, &QComboBox::activated, this, tk::CountedAction(w, [](Window& window) {
                ApplyChosenMode(window, rules::Trigger::HardwareModeChosen, &rules::Modes::hardwareMode);
            }));
    connect(ui_.thresholdModeSelector, &QComboBox::activated, this,
            tk::CountedAction(w, &ApplyThresholdMode));
    tk::OnUserNumber(ui_.curveSwitchSelector, this, [&w](double curveSwitch) {
        const tk::UserActionScope action(w.userActions);
        w.video.curveSwitch = static_cast<std::uint16_t>(curveSwitch);
    });
    connect(ui_.saveThresholdButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, &StartSavingThreshold));
    connect(ui_.teachButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &TeachSetPoint));
    connect(ui_.teachValueInput, &QSpinBox::editingFinished, this, &SignalPage::teachValueEntered);
    connect(ui_.powerSlider, &QSlider::valueChanged, ui_.powerSlider_value, qOverload<int>(&QLabel::setNum));
    connect(ui_.exposureTimeSlider, &QSlider::valueChanged, ui_.exposureTimeSlider_value,
            qOverload<int>(&QLabel::setNum));
    // The threshold slider previews while it moves; a drag is drawn once more when the slider is let go.
    connect(ui_.videoThresholdSlider, &QSlider::valueChanged, this, &SignalPage::videoThresholdChanged);
    connect(ui_.videoThresholdSlider, &QSlider::sliderReleased, this,
            tk::CountedAction(w, &DrawSliderThreshold));
}

std::vector<QWidget*> SignalPage::controls() const {
    return {ui_.powerSlider,           ui_.powerModeSelector,   ui_.exposureTimeSlider,
            ui_.thresholdModeSelector, ui_.filterSelector,      ui_.videoThresholdSlider,
            ui_.curveSwitchSelector,   ui_.saveThresholdButton, ui_.hardwareModeSelector,
            ui_.externalInputSelector, ui_.teachValueInput,     ui_.teachButton};
}

// The set point typed in is corrected to the sensor's pixels.
void SignalPage::teachValueEntered() {
    const tk::UserActionScope action(window_.userActions);
    const params::FieldRef teachValue = params::P0(&params::Para0::teachValue);
    ShowParameter(window_, teachValue,
                  params::BoundTeachValue(ShownWord(window_, teachValue), window_.sensor.profile().maxPixel));
}

void SignalPage::videoThresholdChanged() {
    const tk::UserActionScope action(window_.userActions);
    ui_.videoThresholdSlider_value->setNum(ShownWord(window_, params::P1(&params::Para1::videoThdFix)));
    RefreshProfileWhileDragging(window_);
    if (!ui_.videoThresholdSlider->isSliderDown())
        DrawSliderThreshold(window_);
}
