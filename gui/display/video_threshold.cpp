#include "gui/display/video_threshold.h"

#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/param_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kSliderBlocks = 4;
constexpr int kPreviewLineWidth = 1;

void ShowVideoGraph() {
    const int main = gShell.mainPanel;
    tk::SetCtrlVisible(main, MAINPANEL_GRAPHVideo, true);
    tk::SetCtrlVisible(main, MAINPANEL_GRAPHRaw, false);
    tk::SetCtrlVisible(main, MAINPANEL_GRAPHData, false);
}

void PlotWithLine(const std::uint16_t* line) {
    PlotProfile(gVideo.videoProfile, line, gVideo.videoPointPositions, gProfile.videoPointCount);
}

// While the user drags in AUTO mode the profile is read afresh (the first four blocks); this claims the
// line, so a running live mode ends.
void RefreshProfileWhileDragging() {
    if (VideoThresholdMode() != 1)
        return;
    if (!gVideo.sliderReading) {
        gVideo.sliderReading = true;
        RemoveReceiveHandler();
        serial::FlushInQ(gLink.portNumber);
        serial::FlushOutQ(gLink.portNumber);
        gVideo.videoDataSelector = 0;
        ReadVideoBlocks(kSliderBlocks, 0);
        RestoreReceiveHandler();
        gVideo.sliderReading = false;
    }
    gLink.stopRequest = 1;
    tk::ProcessSystemEvents();
}

void DrawSliderThreshold() {
    ShowVideoGraph();
    const std::uint16_t t = tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_SLIDEVideoThreshold);
    const int count = gProfile.videoPointCount;
    if (VideoThresholdMode() == 0) {
        params::FillThresholdLine(gVideo.videoThresholdLine, count, gProfile.videoFullScale, t);
        PlotWithLine(gVideo.videoThresholdLine);
        return;
    }
    display::FillThresholdPreview(gVideo.thresholdPreview, gVideo.videoProfile, count, t,
                                  gProfile.videoFullScale);
    PlotWithLine(gVideo.sensorThresholdCurve);
    tk::PlotXYU16(gShell.mainPanel, MAINPANEL_GRAPHVideo, gVideo.videoPointPositions, gVideo.thresholdPreview,
                  count, display::kDarkGreen, kPreviewLineWidth);
}

void ApplyThresholdMode() {
    const int p2 = gShell.paraPanel2;
    const auto& p1 = gParams.set.para1;
    const bool raw = tk::GetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGButtonRaw) == 1;
    rules::Modes modes;
    modes.videoThdMode = VideoThresholdMode();
    ApplyDependentControls(
        rules::DecideDependentControls(rules::Trigger::ThresholdModeChosen, modes, gProfile.firmwareVersion));
    if (modes.videoThdMode == 0) {
        params::FillThresholdLine(gVideo.videoThresholdLine, gProfile.videoPointCount,
                                  gProfile.videoFullScale, p1.videoThdFix);
        tk::SetCtrlInt(p2, PARAPANEL2_SLIDEVideoThreshold, p1.videoThdFix);
        PlotWithLine(gVideo.videoThresholdLine);
        return;
    }
    tk::SetCtrlInt(p2, PARAPANEL2_SLIDEVideoThreshold, p1.videoThdAuto);
    PlotWithLine(raw ? gVideo.thresholdPreview : gVideo.sensorThresholdCurve);
}

void SaveThreshold() {
    ShowVideoGraph();
    if (!tk::ConfirmPopup(Text(Msg::AttentionCapsTitle), Text(Msg::UncoverLightSection)))
        return;
    std::copy(std::begin(gVideo.thresholdPreview), std::end(gVideo.thresholdPreview),
              std::begin(gVideo.sensorThresholdCurve));
    const int p2 = gShell.paraPanel2;
    const std::uint16_t t = tk::GetCtrlU16(p2, PARAPANEL2_SLIDEVideoThreshold);
    const std::uint16_t curveSwitch = tk::GetCtrlU16(p2, PARAPANEL2_CurveSwitch);
    gParams.set.para1.videoThdAuto = t;
    SaveAutoThreshold(gParams.set.para1.videoThdAuto, curveSwitch);
    tk::ProcessSystemEvents();
    tk::Delay(0.2);
    VideoRefresh();
}

} // namespace

void SaveAutoThreshold(std::uint16_t threshold, std::uint16_t switchValue) {
    std::memset(gLink.frameWords, 0, sizeof gLink.frameWords);
    gLink.frameWords[0] = switchValue;
    const int result = RunTransaction(
        {.command = frame::CMD_SAVE_AUTO_VTHD, .argument = threshold, .awaited = frame::REPLY_GENERIC});
    ShowStatusLine(result == 1 ? Text(Msg::AutoThresholdSaved) : Text(Msg::ReplyTimeout));
}

int CC_SLIDEVideoThreshold(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event,
                              {.commit = &DrawSliderThreshold, .valueChanged = &RefreshProfileWhileDragging});
}

int CC_DROPvthdmode(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &ApplyThresholdMode});
}

int CC_CBTNSaveThreshold(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &SaveThreshold});
}
