#include "gui/params/evaluation_page.h"
#include "gui/window/window.h"

#include "core/display_math.h"
#include "core/parameter_bounds.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shown_parameters.h"

namespace {

constexpr params::FieldRef kUpperTolerance = params::P0(&params::Para0::upperTolerance);
constexpr params::FieldRef kLowerTolerance = params::P0(&params::Para0::lowerTolerance);

} // namespace

const Ui::EvaluationPage& EvaluationForm(Window& w) {
    return w.evaluationPage->form();
}

EvaluationPage::EvaluationPage(Window& window) : window_(window) {
    ui_.setupUi(this);
}

// Values the program sets raise none of these: the window sets them with the signals blocked. A parameter
// control's new value is kept before these run.
void EvaluationPage::wireUserActions() {
    Window& w = window_;
    connect(ui_.toleranceModeSelector, &QComboBox::activated, this, &EvaluationPage::toleranceModeChosen);
    connect(ui_.internalTriggerSelector, &QComboBox::activated, this,
            tk::CountedAction(w, [](Window& window) {
                ApplyChosenMode(window, rules::Trigger::IntTriggerChosen, &rules::Modes::intTriggerMode);
            }));
    connect(ui_.analogOutModeSelector, &QComboBox::activated, this, tk::CountedAction(w, [](Window& window) {
                ApplyChosenMode(window, rules::Trigger::AnalogModeChosen, &rules::Modes::analogOutMode);
            }));
    // The spin boxes report a value when its entry is finished or a step is taken.
    connect(ui_.upperToleranceInput, &QSpinBox::valueChanged, this, &EvaluationPage::upperToleranceEntered);
    connect(ui_.lowerToleranceInput, &QSpinBox::valueChanged, this, &EvaluationPage::lowerToleranceEntered);
}

std::vector<QWidget*> EvaluationPage::controls() const {
    return {ui_.evaluationModeSelector,  ui_.averageSelector,     ui_.polaritySelector,
            ui_.toleranceModeSelector,   ui_.upperToleranceInput, ui_.lowerToleranceInput,
            ui_.internalTriggerSelector, ui_.triggerPixelInput,   ui_.analogOutModeSelector,
            ui_.analogZoomSelector};
}

// The manual mode brings back the limits of the set.
void EvaluationPage::toleranceModeChosen() {
    const tk::UserActionScope action(window_.userActions);
    ApplyChosenMode(window_, rules::Trigger::ToleranceModeChosen, &rules::Modes::toleranceMode);
    if (ShownModes(window_).toleranceMode == 0) {
        ShowParameter(window_, kUpperTolerance, window_.sensor.params().para0.upperTolerance);
        ShowParameter(window_, kLowerTolerance, window_.sensor.params().para0.lowerTolerance);
    }
}

// A limit is corrected to what the set point allows, and the main window shows it in millimetres.
void EvaluationPage::upperToleranceEntered() {
    const tk::UserActionScope action(window_.userActions);
    const std::uint16_t v = params::BoundUpperTolerance(ShownWord(window_, kUpperTolerance),
                                                        window_.sensor.params().para0.teachValue,
                                                        window_.sensor.profile().maxPixel);
    ShowParameter(window_, kUpperTolerance, v);
    tk::SetCtrlDouble(MainForm(window_).upperToleranceMmDisplay,
                      display::ToleranceLength(window_.sensor.params(), v));
}

void EvaluationPage::lowerToleranceEntered() {
    const tk::UserActionScope action(window_.userActions);
    const std::uint16_t v = params::BoundLowerTolerance(ShownWord(window_, kLowerTolerance),
                                                        window_.sensor.params().para0.teachValue);
    ShowParameter(window_, kLowerTolerance, v);
    tk::SetCtrlDouble(MainForm(window_).lowerToleranceMmDisplay,
                      display::ToleranceLength(window_.sensor.params(), v));
}
