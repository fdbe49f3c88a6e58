/*
 * Ties parameter fields to the controls that show them, in one constant table. Each row reaches
 * its control through a function that takes the window, so the table itself depends on no window.
 * Callers walk the rows in order or look one up by its field. A row's index is also the index of
 * its number in ShownParameters::values, which makes the row order part of the contract between
 * the two.
 */
#include "gui/window/parameter_bindings.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/calibration_form.h"
#include "gui/window/main_form.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/recorder_form.h"
#include "gui/window/shell_state.h"

#include <cstdlib>
#include <iterator>

namespace {

using params::P0;
using params::P1;
using params::Para0;
using params::Para1;
using params::Wide;

// The control is a template argument, so each instantiation is an ordinary function whose address
// fits FieldBinding::control. The form's own widget pointer converts to QWidget* on return.
template <auto Control> QWidget* OnEvaluationPage(Window& w) {
    return EvaluationForm(w).*Control;
}
template <auto Control> QWidget* OnSignalPage(Window& w) {
    return SignalForm(w).*Control;
}
template <auto Control> QWidget* OnCalibrationPage(Window& w) {
    return CalibrationForm(w).*Control;
}
template <auto Control> QWidget* OnRecorderPage(Window& w) {
    return RecorderForm(w).*Control;
}
template <auto Control> QWidget* OnMainPanel(Window& w) {
    return MainForm(w).*Control;
}

using Evaluation = Ui::EvaluationPage;
using Signal = Ui::SignalPage;
using Calibration = Ui::CalibrationPanel;
using Recorder = Ui::RecorderPanel;
// Names the last initializer of a row, correctedWhenEntered. A row that sets it has to spell out
// its Conversion too, even when that is Plain.
constexpr bool kCorrected = true;

const FieldBinding kBindings[] = {
    {P0(&Para0::analogOutMode), &OnEvaluationPage<&Evaluation::analogOutModeSelector>},
    {P1(&Para1::analogZoomMode), &OnEvaluationPage<&Evaluation::analogZoomSelector>},
    {P0(&Para0::polarity), &OnEvaluationPage<&Evaluation::polaritySelector>},
    {P0(&Para0::evalMode), &OnEvaluationPage<&Evaluation::evaluationModeSelector>},
    {P0(&Para0::average), &OnEvaluationPage<&Evaluation::averageSelector>},
    {P0(&Para0::upperTolerance), &OnEvaluationPage<&Evaluation::upperToleranceInput>, Conversion::Plain,
     kCorrected},
    {P0(&Para0::lowerTolerance), &OnEvaluationPage<&Evaluation::lowerToleranceInput>, Conversion::Plain,
     kCorrected},
    {P1(&Para1::toleranceMode), &OnEvaluationPage<&Evaluation::toleranceModeSelector>},
    {P1(&Para1::intTriggerMode), &OnEvaluationPage<&Evaluation::internalTriggerSelector>},
    {P1(&Para1::triggerPixel), &OnEvaluationPage<&Evaluation::triggerPixelInput>},
    {P0(&Para0::power), &OnSignalPage<&Signal::powerSlider>, Conversion::LiveWhenDimmed},
    {P0(&Para0::powerMode), &OnSignalPage<&Signal::powerModeSelector>},
    {P1(&Para1::integrationTime), &OnSignalPage<&Signal::exposureTimeSlider>},
    {P0(&Para0::videoThdMode), &OnSignalPage<&Signal::thresholdModeSelector>},
    {P0(&Para0::teachValue), &OnSignalPage<&Signal::teachValueInput>, Conversion::Plain, kCorrected},
    {P0(&Para0::hardwareMode), &OnSignalPage<&Signal::hardwareModeSelector>},
    {P1(&Para1::videoThdFix), &OnSignalPage<&Signal::videoThresholdSlider>, Conversion::VideoThreshold},
    {P1(&Para1::filterType), &OnSignalPage<&Signal::filterSelector>},
    {P0(&Para0::extInputMode), &OnSignalPage<&Signal::externalInputSelector>},
    {P0(&Para0::ccdOperationMode), &OnCalibrationPage<&Calibration::ccdOperationModeSwitch>},
    {Wide(&Para1::umSlope), &OnCalibrationPage<&Calibration::slopeInput>, Conversion::Slope},
    {Wide(&Para1::umSlopeWidth), &OnCalibrationPage<&Calibration::widthSlopeDisplay>, Conversion::Slope},
    {P1(&Para1::rs232Mode), &OnRecorderPage<&Recorder::transferModeSelector>},
    {P0(&Para0::evalBegin), &OnMainPanel<&Ui::MainPanel::evalBeginInput>, Conversion::Plain, kCorrected},
    {P0(&Para0::evalEnd), &OnMainPanel<&Ui::MainPanel::evalEndInput>, Conversion::Plain, kCorrected},
};

// The count sizes the array of shown numbers in a header that does not see this table. Adding a
// row without raising the count stops the build here, instead of leaving a row with no place for
// its number.
static_assert(std::size(kBindings) == kParameterBindingCount);

// All three members have to agree, so references made by P0, P1 and Wide can be compared with one
// another.
bool SameField(params::FieldRef a, params::FieldRef b) {
    return a.para0 == b.para0 && a.para1 == b.para1 && a.wide == b.wide;
}

} // namespace

std::span<const FieldBinding> ParameterBindings() {
    return kBindings;
}

std::size_t BindingIndex(params::FieldRef field) {
    // The index is the distance of the found row from the start of the table: analogZoomMode in
    // the second row gives 1.
    if (const FieldBinding* binding = FindBinding(field))
        return static_cast<std::size_t>(binding - kBindings);
    std::abort(); // a field without a control is a fault of the caller
}

// Searches from the front and returns the first match, so a field listed in a second row would
// have a number there that no lookup by field reaches.
const FieldBinding* FindBinding(params::FieldRef field) {
    for (std::size_t i = 0; i < kParameterBindingCount; ++i)
        if (SameField(kBindings[i].field, field))
            return &kBindings[i];
    return nullptr;
}
