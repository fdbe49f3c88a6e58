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
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

using sensorlink::SensorLink;

constexpr int kSliderBlocks = 4;
constexpr double kRefreshPause = 0.2; // seconds between the save and the refresh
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

void DrawSliderThreshold() {
    if (gVideo.sliderReading) { // the profile the preview is made of is still coming in
        gVideo.drawAfterRead = true;
        return;
    }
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

// While the user drags in AUTO mode the profile is read afresh (the first four blocks). The read claims the
// line: a live mode that runs ends, by StopRequest and by the link's stop.
QCoro::Task<> ReadProfileWhileDragging(bool liveModeRan) {
    if (SensorLink* link = SensorLinkInUse()) {
        if (liveModeRan)
            co_await link->stop(sensorlink::StopSends::Nothing);
        gVideo.videoDataSelector = 0;
        co_await ReadVideoBlocks(*link, kSliderBlocks, 0);
    } else {
        ShowStatusLine(Text(Msg::VideoBlockTimeout));
    }
    gVideo.sliderReading = false;
    if (std::exchange(gVideo.drawAfterRead, false))
        DrawSliderThreshold();
}

// A drag step that comes while the read runs starts no second one: it would only queue the same blocks.
void RefreshProfileWhileDragging() {
    if (VideoThresholdMode() != 1)
        return;
    const bool liveModeRuns = gLink.stopRequest == 0;
    gLink.stopRequest = 1;
    if (gVideo.sliderReading)
        return;
    gVideo.sliderReading = true;
    StartOperation(ReadProfileWhileDragging(liveModeRuns));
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

// The save, then a pause, then the curve read back and drawn.
QCoro::Task<> SaveAndRefresh(std::uint16_t threshold, std::uint16_t curveSwitch) {
    SensorLink* link = SensorLinkInUse();
    if (!link) {
        ShowStatusLine(Text(Msg::ReplyTimeout));
        co_return;
    }
    co_await SaveAutoThreshold(*link, threshold, curveSwitch);
    co_await PauseFor(kRefreshPause);
    if (SensorLink* now = SensorLinkInUse())
        co_await VideoRefresh(*now);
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
    StartOperation(SaveAndRefresh(gParams.set.para1.videoThdAuto, curveSwitch));
}

} // namespace

QCoro::Task<> SaveAutoThreshold(SensorLink& link, std::uint16_t threshold, std::uint16_t switchValue) {
    const sensorlink::Outcome<> saved = co_await link.saveAutoThreshold(threshold, switchValue);
    ShowStatusLine(saved.ok() ? Text(Msg::AutoThresholdSaved) : Text(Msg::ReplyTimeout));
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
