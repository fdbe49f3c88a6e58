#include "gui/display/video_mode.h"

#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/measurement_state.h"
#include "gui/display/run_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/memory_target.h"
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
#include <functional>
#include <utility>

namespace {

using sensorlink::SensorLink;
using sensorlink::Status;

constexpr int kProfileLineWidth = 2;

// The threshold line the video loop draws: FIXED the fixed line, AUTO the preview while RAW is on, else
// the sensor's curve.
const std::uint16_t* LiveThresholdLine() {
    if (VideoThresholdMode() == 0)
        return gVideo.videoThresholdLine;
    if (tk::GetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGButtonRaw) == 1)
        return gVideo.thresholdPreview;
    return gVideo.sensorThresholdCurve;
}

// Run frame, then the blocks; the graph is redrawn only when every block came. A run frame that is not
// answered, or one the link's stop ended, ends video mode.
QCoro::Task<> VideoCycle(SensorLink& link) {
    sensorlink::Outcome<sensorlink::ReplyWords> run;
    {
        const OnRequestWritten lineOk(&link, frame::CMD_RUN,
                                      [](std::uint16_t) { ShowStatusLine(Text(Msg::LineOk)); });
        run = co_await link.runRequest();
    }
    if (run.status == Status::Stopped) {
        gLink.stopRequest = 1;
        co_return;
    }
    if (!run.ok()) {
        ShowStatusLine(Text(Msg::LineTimeout));
        gLink.stopRequest = 1;
        co_return;
    }
    // STOP while the run frame was awaited: no block request follows, so STOP's dummy frame stays the last.
    if (gLink.stopRequest != 0)
        co_return;
    gMeasurement = display::DecodeRunWords(run.value.data(), &gParams.set.para0.teachValue);
    const Status blocks = co_await ReadVideoBlocks(link, display::VideoBlockCount(gProfile.videoPointCount),
                                                   static_cast<std::uint16_t>(gVideo.videoDataSelector));
    if (blocks != Status::Ok)
        co_return;
    tk::SetAxisRange(gShell.mainPanel, MAINPANEL_GRAPHVideo, tk::AXIS_X, true, 1.0, gProfile.maxPixel);
    ShowMeasurement();
    PlotProfile(gVideo.videoProfile, LiveThresholdLine(), gVideo.videoPointPositions,
                gProfile.videoPointCount);
}

} // namespace

std::uint16_t VideoThresholdMode() {
    return tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_DROPvthdmode);
}

QCoro::Task<Status> ReadVideoBlocks(SensorLink& link, int blocks, std::uint16_t selector) {
    sensorlink::Outcome<sensorlink::VideoBlocks> read;
    {
        const OnRequestWritten waiting(&link, frame::CMD_VIDEO_BLOCK, [](std::uint16_t start) {
            if (start > 0) // the block before this one came
                ShowStatusLine(Text(Msg::VideoBlockReceived));
            ShowStatusLine(display::BlockWaitingText(start));
        });
        read = co_await link.readVideoBlocks(blocks, selector);
    }
    // The blocks that came before a failure stay; a later cycle or refresh draws them.
    std::uint16_t* target = selector == 0 ? gVideo.videoProfile : gVideo.sensorThresholdCurve;
    const std::size_t stored = std::min<std::size_t>(read.value.words.size(), VideoState::kPoints);
    std::copy_n(read.value.words.begin(), stored, target);
    switch (read.status) {
    case Status::Ok:
        ShowStatusLine(Text(Msg::VideoBlockReceived));
        break;
    case Status::WrongReply:
        ShowStatusLine(Text(Msg::VideoBlockTooLong));
        break;
    case Status::TimedOut:
    case Status::PortLost:
        ShowStatusLine(Text(Msg::VideoBlockTimeout));
        break;
    case Status::Stopped: // ended on purpose: whatever stopped it speaks for itself
        break;
    }
    co_return read.status;
}

void PlotProfile(const std::uint16_t* profile, const std::uint16_t* line, const double* positions,
                 int count) {
    const int main = gShell.mainPanel;
    tk::DeleteGraphPlot(main, MAINPANEL_GRAPHVideo, -1);
    tk::PlotXYU16(main, MAINPANEL_GRAPHVideo, positions, profile, count, display::kRed, kProfileLineWidth);
    tk::PlotXYU16(main, MAINPANEL_GRAPHVideo, positions, line, count, display::kDarkGreen, kProfileLineWidth);
    // Thresholds above full scale lie above the profile's range: the axis makes room for the line.
    tk::SetAxisRange(main, MAINPANEL_GRAPHVideo, tk::AXIS_Y, true, 1.0,
                     display::VideoAxisTop(gProfile.videoFullScale, line, count));
}

QCoro::Task<> VideoLoop() {
    // TEACH and RESET would queue frames between the cycles' requests: the video mode's rule dims them with
    // RUN, VIDEO and GET.
    PrepareLivePanel(MAINPANEL_GRAPHVideo, MAINPANEL_TOGGButtonRaw);
    gLink.stopRequest = 0;
    while (gLink.stopRequest == 0) {
        // The link of the port open now: a port that went away ends video mode as a time-out does.
        SensorLink* link = SensorLinkInUse();
        if (!link) {
            ShowStatusLine(Text(Msg::LineTimeout));
            gLink.stopRequest = 1;
            break;
        }
        co_await VideoCycle(*link);
    }
    RestoreIdleControls();
}

QCoro::Task<> VideoRefresh(SensorLink& link) {
    gVideo.videoDataSelector = tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_CurveSwitch);
    co_await ReadVideoBlocks(link, display::VideoBlockCount(gProfile.videoPointCount),
                             static_cast<std::uint16_t>(gVideo.videoDataSelector));
    const bool fixed = VideoThresholdMode() == 0;
    ShowMeasurement();
    PlotProfile(gVideo.videoProfile, fixed ? gVideo.videoThresholdLine : gVideo.sensorThresholdCurve,
                gVideo.videoPointPositions, gProfile.videoPointCount);
}

QCoro::Task<> RefreshVideoProfile() {
    // Without a line no blocks come: the profile shown stays.
    if (SensorLink* link = SensorLinkInUse()) {
        co_await VideoRefresh(*link);
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    }
}

namespace {

void StartVideoMode() {
    SelectMemoryTarget(MEMORY_RAM);
    gVideo.videoDataSelector = 0;
    StartOperation(VideoLoop());
}

} // namespace

int CC_BTNVideo(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &StartVideoMode});
}
