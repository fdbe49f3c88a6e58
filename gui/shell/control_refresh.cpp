#include "gui/shell/control_refresh.h"

#include "core/control_rules.h"
#include "core/display_math.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/param_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <iterator>

namespace {

QCoro::Task<> RefreshProfileAndShowFirmware() {
    co_await RefreshVideoProfile();
    ShowStatusLine(gLink.firmwareInfo);
}

} // namespace

void RefreshDependentControls() {
    const int main = gShell.mainPanel;
    const int p1 = gShell.paraPanel1;
    const int p2 = gShell.paraPanel2;
    const std::uint16_t firmware = gProfile.firmwareVersion;

    tk::SetCtrlTooltip(main, gShell.versionLabel, gShell.buildDateText); // 1
    const rules::Modes modes{.toleranceMode = tk::GetCtrlU16(p1, PARAPANEL1_DROPtolerancemode),
                             .intTriggerMode = tk::GetCtrlU16(p1, PARAPANEL1_DROPintrgMode),
                             .powerMode = tk::GetCtrlU16(p2, PARAPANEL2_DROP_PowerMode),
                             .analogOutMode = tk::GetCtrlU16(p1, PARAPANEL1_DROPanaMode),
                             .videoThdMode = tk::GetCtrlU16(p2, PARAPANEL2_DROPvthdmode),
                             .rs232Mode = tk::GetCtrlU16(gShell.recorderPanel, RECPANEL_DROPrs232mode)};
    ApplyDependentControls(rules::DecideDependentControls(rules::Trigger::StartUp, modes, firmware));
    if (modes.videoThdMode != 0) // the AUTO threshold's profile, then the sensor's firmware text
        StartOperation(RefreshProfileAndShowFirmware());

    const auto& p0 = gParams.set.para0; // 10
    tk::SetCtrlDouble(main, MAINPANEL_UpperToleranceMm,
                      display::ToleranceLength(gParams.set, p0.upperTolerance));
    tk::SetCtrlDouble(main, MAINPANEL_LowerToleranceMm,
                      display::ToleranceLength(gParams.set, p0.lowerTolerance));

    struct {
        int panel, ctrl;
        const char* text;
        bool place;
    } const boxes[] = {{main, MAINPANEL_HelpText1, "HELPTEXT1", true},
                       {main, MAINPANEL_HelpText2, "HELPTEXT2", true},
                       {gShell.connectPanel, CONNECTPANEL_HelpText3, "HELPTEXT3", false}};
    for (const auto& box : boxes) { // 11
        if (box.place)
            tk::SetCtrlPos(box.panel, box.ctrl, 10, 110);
        tk::SetCtrlVisible(box.panel, box.ctrl, false);
        tk::SetCtrlString(box.panel, box.ctrl, box.text);
    }

    tk::MakeComboBox(gShell.connectPanel, CONNECTPANEL_NetAddress, 0xE0E0E0); // 12
    tk::SetComboDropDownVisible(gShell.connectPanel, CONNECTPANEL_NetAddress, false);
}
