#include "gui/params/parameter_transfer.h"

#include "core/slope_units.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_bindings.h"
#include "gui/params/parameter_display.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/parameter_exchange.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <optional>

bool CollectParameters() {
    params::ParameterSet next = gParams.set;
    std::optional<std::uint16_t> threshold;
    for (const FieldBinding& b : ParameterBindings()) {
        const int panel = PanelHandle(b.panel);
        switch (b.conversion) {
        case Conversion::Plain:
            params::WriteField(next, b.field, tk::GetCtrlU16(panel, b.control));
            break;
        case Conversion::LiveWhenDimmed:
            if (!tk::IsCtrlDimmed(panel, b.control))
                params::WriteField(next, b.field, tk::GetCtrlU16(panel, b.control));
            break;
        case Conversion::VideoThreshold:
            threshold = tk::GetCtrlU16(panel, b.control);
            break;
        case Conversion::Slope: {
            const auto slope = SlopeFromMicrometres(tk::GetCtrlDouble(panel, b.control));
            if (!slope) {
                ShowStatusLine(Text(Msg::SlopeOutOfRange));
                return false;
            }
            params::WriteField(next, b.field, *slope);
            break;
        }
        }
    }
    // The threshold slider edits the threshold of the mode read with it.
    if (threshold) {
        if (next.para0.videoThdMode == 0)
            next.para1.videoThdFix = *threshold;
        else
            next.para1.videoThdAuto = *threshold;
    }
    gParams.set = next;
    params::FillThresholdLine(gVideo.videoThresholdLine, gProfile.videoPointCount, gProfile.videoFullScale,
                              next.para1.videoThdFix);
    return true;
}

void ReadParameterFrame(int target, std::uint16_t frame) {
    if (target != MEMORY_FILE) {
        const ExchangeReply reply = FetchParameterFrame(gParams.set, target, frame);
        SetStatusText(reply.statusText);
        if (frame != 1 || reply.result != 1) {
            ShowStatusText();
            return;
        }
    }
    const rules::DependentControls graphs =
        rules::DecideDependentControls(rules::Trigger::SetRead, ModesOfSet(), gProfile.firmwareVersion);
    if (graphs.videoGraphShown) {
        ApplyDependentControls(graphs);
        VideoRefresh();
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    }
    ApplyParameterSet();
    if (target != MEMORY_FILE)
        ShowStatusText();
}

void WriteParameterFrame(int target, std::uint16_t frame) {
    SetStatusText(SendParameterFrame(gParams.set, target, frame).statusText);
    ShowStatusText();
}
