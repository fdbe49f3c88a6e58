/*
 * Brings the panels in line with the sensor's profile and parameters in one pass from top to
 * bottom. The selectors' modes and the firmware version go through a rules function, and its
 * decision is then applied to the controls. The profile read is a coroutine handed to the window's
 * operations; the rest is plain calls that set control values.
 */
#include "gui/shell/control_refresh.h"
#include "gui/window/window.h"

#include "core/control_rules.h"
#include "core/display_math.h"
#include "gui/display/video_mode.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"

#include <algorithm>
#include <iterator>

namespace {

QCoro::Task<> RefreshProfileAndShowFirmware(Window& w) {
    // Awaited first, so the firmware text is taken from the sensor only once the profile refresh
    // has finished.
    co_await RefreshVideoProfile(w);
    ShowStatusLine(w, w.sensor.firmwareInfo());
}

} // namespace

void RefreshDependentControls(Window& w) {
    const std::uint16_t firmware = w.sensor.profile().firmwareVersion;

    tk::SetCtrlTooltip(w.shell.versionLabel, w.shell.buildDateText); // 1
    const rules::Modes modes = ShownModes(w);
    // The StartUp trigger also serves the refresh after a connection attempt.
    ApplyDependentControls(w, rules::DecideDependentControls(rules::Trigger::StartUp, modes, firmware));
    // In mode 0 neither the profile is read nor the firmware text shown.
    if (modes.videoThdMode != 0) // the AUTO threshold's profile, then the sensor's firmware text
        StartOperation(w, RefreshProfileAndShowFirmware(w));

    const auto& p0 = w.sensor.params().para0; // 10
    tk::SetCtrlDouble(MainForm(w).upperToleranceMmDisplay,
                      display::ToleranceLength(w.sensor.params(), p0.upperTolerance));
    tk::SetCtrlDouble(MainForm(w).lowerToleranceMmDisplay,
                      display::ToleranceLength(w.sensor.params(), p0.lowerTolerance));

    struct {
        QWidget* box;
        const char* text;
        bool place;
    } const boxes[] = {{MainForm(w).helpBox1, "HELPTEXT1", true},
                       {MainForm(w).helpBox2, "HELPTEXT2", true},
                       {ConnectionForm(w).helpBox, "HELPTEXT3", false}};
    for (const auto& box : boxes) { // 11
        // The connection form's box has `place` false and keeps its own position.
        if (box.place)
            tk::SetCtrlPos(box.box, 10, 110);
        tk::SetCtrlVisible(box.box, false);
        tk::SetCtrlString(box.box, box.text);
    }

    tk::MakeComboBox(ConnectionForm(w).networkAddressInput, 0xE0E0E0); // 12
    tk::SetComboDropDownVisible(ConnectionForm(w).networkAddressInput, false);
}
