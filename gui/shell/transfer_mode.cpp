#include "gui/shell/transfer_mode.h"
#include "gui/shell/window.h"

#include "core/firmware_versions.h"
#include "gui/params/help_texts.h"
#include "gui/params/param_state.h"
#include "gui/recorder/recorder_state.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

std::optional<TransferModeRule> TransferModeRuleFor(std::uint16_t firmwareVersion, std::uint16_t mode) {
    const bool newFirmware = firmwareVersion >= kFirmwarePowerControl;
    switch (mode) {
    case 0: // static: the recorder can be used
        return TransferModeRule{};
    case 1: // one transfer per IN0 edge: recorded, but not timed
        return TransferModeRule{.timingDimmed = true, .in0Trigger = true};
    case 2: // older firmware: continuous; newer: 3-byte transfer on an IN0 edge
        return TransferModeRule{.timingDimmed = true, .recorderDimmed = true, .in0Trigger = newFirmware};
    case 3: // continuous 3-byte transfer, newer firmware only
        if (!newFirmware)
            return std::nullopt;
        return TransferModeRule{.timingDimmed = true, .recorderDimmed = true};
    default:
        return std::nullopt;
    }
}

std::optional<TransferModeRule> FitRecorderControlsToMode(Window& w) {
    const int rec = w.shell.recorderPanel;
    const auto rule =
        TransferModeRuleFor(w.sensor.profile.firmwareVersion, tk::GetCtrlU16(rec, RECPANEL_DROPrs232mode));
    // A running recording keeps its controls dimmed; it sets them again when it ends.
    if (!rule || w.recorder.recording)
        return rule;
    for (int ctrl : {RECPANEL_NUMinctime, RECPANEL_NUMsample})
        tk::SetCtrlDimmed(rec, ctrl, rule->timingDimmed);
    for (int ctrl :
         {RECPANEL_CBTNStartRecord, RECPANEL_PICBTNrecfile, RECPANEL_PICBTNStopRecord, RECPANEL_FileName})
        tk::SetCtrlDimmed(rec, ctrl, rule->recorderDimmed);
    return rule;
}

namespace {

// The value reaches the parameter set when the parameters are next collected from the controls.
void ApplyTransferMode(Window& w) {
    const auto rule = FitRecorderControlsToMode(w);
    if (!rule)
        return;
    tk::SetCtrlInt(w.shell.paraPanel2, PARAPANEL2_DROPtrigmode,
                   rule->in0Trigger ? 1 : w.sensor.params.para0.extInputMode);
}

} // namespace

int CC_DROPrs232mode(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_VAL_CHANGED)
        ApplyTransferMode(w);
    else if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(w, panel, control);
    return 0;
}

void RegisterTransferModeCallbacks() {
    tk::RegisterCallback("CC_DROPrs232mode", &CC_DROPrs232mode);
}
