#include "gui/procedures/calibration_panel.h"
#include "gui/window/calibration_form.h"
#include "gui/window/window.h"

#include "core/status_texts.h"
#include "gui/procedures/objective_type.h"
#include "gui/procedures/width_calibration.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/status.h"

#include <QMouseEvent>

namespace {

// Compared with the profile's lengthResolutionCode; the objective controls toggle only when the
// two are equal.
constexpr std::uint16_t kCameraResolutionCode = 4; // the camera-type profiles

} // namespace

const Ui::CalibrationPanel& CalibrationForm(Window& w) {
    return w.calibrationPage->form();
}

CalibrationView& CalibrationViewOf(Window& w) {
    // The page must exist by now, since the pointer is dereferenced without a test.
    return *w.calibrationPage;
}

CalibrationPanel::CalibrationPanel(Window& window) : window_(window) {
    ui_.setupUi(this);
}

// A press that needs the line ends a running loop first; its release acts after the pause that lets the loop
// end. Values the program sets raise none of these: the window sets them with the signals blocked.
void CalibrationPanel::wireUserActions() {
    Window& w = window_;
    connect(ui_.step1Check, &QAbstractButton::pressed, this,
            tk::CountedAction(w, &StopRunningLoopForCalibration));
    connect(ui_.step1Check, &QAbstractButton::clicked, this,
            tk::CountedAction(w, [](Window& window, bool checked) {
                window.procedures.step1On = checked;
                StartStep1Changed(window);
            }));
    connect(ui_.acceptButton, &QAbstractButton::pressed, this,
            tk::CountedAction(w, &StopRunningLoopForCalibration));
    connect(ui_.acceptButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &StartAcceptObject));
    connect(ui_.saveButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, &StartSaveCalibrationValues));
    connect(ui_.exitButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &StartDiscardCalibration));
    connect(ui_.objectiveChangeButton, &QAbstractButton::pressed, this,
            tk::CountedAction(
                w, [](Window& window) { ShowStatusLine(window, Text(Msg::ObjectiveTypeChanging)); }));
    connect(ui_.objectiveChangeButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, [this](Window& window) {
                StartChangeObjectiveType(window, tk::GetCtrlU16(ui_.objectiveTypeSelector));
            }));
    connect(ui_.graphRangeResetButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, &ResetEvaluationGraph));
    // The model text's right double-click shows or hides the objective controls.
    ui_.stepsTextBox->viewport()->installEventFilter(this);
}

bool CalibrationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_.stepsTextBox->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && ui_.stepsTextBox->isEnabled()) {
        const tk::UserActionScope counted(window_.userActions);
        toggleObjectiveControls();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<QWidget*> CalibrationPanel::controls() const {
    return {ui_.stepsTextBox,
            ui_.step1Check,
            ui_.exitButton,
            ui_.measuredWidthDisplay,
            ui_.nominalWidthInput,
            ui_.acceptButton,
            ui_.widthFactorDisplay,
            ui_.saveButton,
            ui_.slopeInput,
            ui_.widthSlopeDisplay,
            ui_.ccdOperationModeSwitch,
            ui_.graphRangeResetButton,
            ui_.objectiveTypeSelector,
            ui_.objectiveChangeButton};
}

std::uint16_t CalibrationPanel::nominalWidth() const {
    return tk::GetCtrlU16(ui_.nominalWidthInput);
}

void CalibrationPanel::showWidthFactor(double factor) {
    tk::SetCtrlDouble(ui_.widthFactorDisplay, factor);
}

// Written only when it changes: run mode shows every measurement.
void CalibrationPanel::showMeasuredWidth(int width) {
    if (tk::GetCtrlInt(ui_.measuredWidthDisplay) != width)
        tk::SetCtrlInt(ui_.measuredWidthDisplay, width);
}

void CalibrationPanel::toggleObjectiveControls() {
    if (window_.sensor.profile().lengthResolutionCode != kCameraResolutionCode)
        return;
    const bool show = window_.procedures.objectiveToggle == 0;
    tk::SetCtrlVisible(ui_.objectiveTypeSelector, show);
    tk::SetCtrlVisible(ui_.objectiveChangeButton, show);
    window_.procedures.objectiveToggle = show ? 1 : 0;
}
