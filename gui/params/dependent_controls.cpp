/*
 * Turns optional decisions into widget states. ApplyChosenMode takes the one mode just chosen from
 * the shown selectors, has the rules decide on it with the firmware version, and passes the result
 * to ApplyDependentControls, which also updates the remembered power slider state and has the
 * recorder page refit its controls.
 */
#include "gui/params/dependent_controls.h"
#include "gui/shell/window.h"

#include "gui/params/parameter_pages.h"
#include "gui/params/shown_parameters.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/shell/main_form.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"

#include <initializer_list>
#include <optional>

void ApplyDependentControls(Window& w, const rules::DependentControls& d) {
    const Ui::MainPanel& mainForm = MainForm(w);
    const Ui::EvaluationPage& evaluationForm = EvaluationForm(w);
    const Ui::SignalPage& signalForm = SignalForm(w);
    // An empty optional differs from one holding false: empty touches nothing, false enables the
    // controls again.
    const auto dim = [](std::initializer_list<QWidget*> controls, std::optional<bool> dimmed) {
        if (dimmed)
            for (QWidget* control : controls)
                tk::SetCtrlDimmed(control, *dimmed);
    };
    dim({signalForm.externalInputSelector}, d.extInputDimmed);
    dim({evaluationForm.upperToleranceInput, evaluationForm.lowerToleranceInput}, d.toleranceInputsDimmed);
    dim({evaluationForm.toleranceModeSelector}, d.toleranceModeDimmed);
    if (d.analogGroupVisible)
        for (QWidget* control : std::initializer_list<QWidget*>{
                 mainForm.analogOutDisplay, mainForm.analogMaxDisplay, mainForm.analogMinDisplay,
                 mainForm.resetButton, mainForm.analogGroup})
            tk::SetCtrlVisible(control, *d.analogGroupVisible);
    dim({signalForm.saveThresholdButton}, d.saveThresholdDimmed);
    dim({signalForm.curveSwitchSelector}, d.curveSwitchDimmed);
    dim({signalForm.powerSlider}, d.powerSliderDimmed);
    // The dimmed state is also kept in w.params.shown, so it changes together with the widget.
    if (d.powerSliderDimmed)
        w.params.shown.powerSliderDimmed = *d.powerSliderDimmed;
    dim({evaluationForm.triggerPixelInput, mainForm.triggerPixelsDisplay}, d.triggerPixelDimmed);
    dim({evaluationForm.internalTriggerSelector}, d.intTriggerDimmed);
    // The rules speak of the transfer mode when the selector has just been set (start-up, a set shown): the
    // recorder's controls follow the mode shown, not the one chosen before.
    if (d.incrementTimeDimmed) {
        tk::SetCtrlDimmed(w.recorderPage->form().incrementInput, *d.incrementTimeDimmed);
        w.recorderPage->fitControlsToTransferMode();
    }
    // One decision drives three graphs: true shows the video graph and hides the roll and spare
    // graphs, false does the reverse.
    if (d.videoGraphShown) {
        tk::SetCtrlVisible(mainForm.videoGraph, *d.videoGraphShown);
        tk::SetCtrlVisible(mainForm.rollGraph, !*d.videoGraphShown);
        tk::SetCtrlVisible(mainForm.spareGraph, !*d.videoGraphShown);
    }
}

void ApplyChosenMode(Window& w, rules::Trigger trigger, std::uint16_t rules::Modes::*mode) {
    rules::Modes modes;
    // Copies only the member `mode` points to; the others keep the defaults of rules::Modes, so
    // the decision cannot draw on what their selectors show.
    modes.*mode = ShownModes(w).*mode;
    ApplyDependentControls(w,
                           rules::DecideDependentControls(trigger, modes, w.sensor.profile.firmwareVersion));
}
