#include "gui/params/dependent_controls.h"
#include "gui/shell/window.h"

#include "gui/recorder/recorder_panel.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

#include <initializer_list>
#include <optional>

void ApplyDependentControls(Window& w, const rules::DependentControls& d) {
    const int main = w.shell.mainPanel;
    const int pp1 = w.shell.paraPanel1;
    const int pp2 = w.shell.paraPanel2;
    const auto dim = [](int panel, std::initializer_list<int> controls, std::optional<bool> dimmed) {
        if (dimmed)
            for (int control : controls)
                tk::SetCtrlDimmed(panel, control, *dimmed);
    };
    dim(pp2, {PARAPANEL2_DROPtrigmode}, d.extInputDimmed);
    dim(pp1, {PARAPANEL1_NEDITToleranceUP, PARAPANEL1_NEDITToleranceLO}, d.toleranceInputsDimmed);
    dim(pp1, {PARAPANEL1_DROPtolerancemode}, d.toleranceModeDimmed);
    if (d.analogGroupVisible)
        for (int ctrl : {MAINPANEL_AnalogOut, MAINPANEL_AnalogMax, MAINPANEL_AnalogMin, MAINPANEL_ButtonReset,
                         MAINPANEL_AnalogExtra})
            tk::SetCtrlVisible(main, ctrl, *d.analogGroupVisible);
    dim(pp2, {PARAPANEL2_CBTNSaveThreshold}, d.saveThresholdDimmed);
    dim(pp2, {PARAPANEL2_CurveSwitch}, d.curveSwitchDimmed);
    dim(pp2, {PARAPANEL2_SLIDEpower}, d.powerSliderDimmed);
    dim(pp1, {PARAPANEL1_NUMtrgPix}, d.triggerPixelDimmed);
    dim(main, {MAINPANEL_TriggerPixels}, d.triggerPixelDimmed);
    dim(pp1, {PARAPANEL1_DROPintrgMode}, d.intTriggerDimmed);
    // An operation that ends after the window closed finds no page.
    RecorderPanel* recorderPage = w.recorderPage;
    if (d.incrementTimeDimmed && recorderPage)
        tk::SetCtrlDimmed(recorderPage->form().incrementInput, *d.incrementTimeDimmed);
    // The rules speak of the transfer mode when the selector has just been set (start-up, a set shown): the
    // recorder's controls follow the mode shown, not the one chosen before.
    if (d.incrementTimeDimmed && recorderPage)
        recorderPage->fitControlsToTransferMode();
    if (d.videoGraphShown) {
        tk::SetCtrlVisible(main, MAINPANEL_GRAPHVideo, *d.videoGraphShown);
        tk::SetCtrlVisible(main, MAINPANEL_GRAPHRaw, !*d.videoGraphShown);
        tk::SetCtrlVisible(main, MAINPANEL_GRAPHData, !*d.videoGraphShown);
    }
}
