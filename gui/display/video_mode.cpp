#include "gui/display/video_mode.h"

#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/run_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/memory_target.h"
#include "gui/params/param_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "ui/panel_ids.h"

namespace {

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

// Run frame, then the blocks; the graph is redrawn only when every block came.
void VideoCycle() {
    NoteRunRequestSent();
    const int reply = CheckLine();
    NoteRunReplyTaken();
    if (reply != frame::REPLY_RUN) {
        gLink.stopRequest = 1;
        return;
    }
    // STOP while the run frame was awaited: nothing more is flushed or sent, so STOP's dummy frame stays.
    if (gLink.stopRequest != 0)
        return;
    if (LastReplyWasRun())
        DecodeRunFrame();
    RemoveReceiveHandler();
    serial::FlushInQ(gLink.portNumber);
    serial::FlushOutQ(gLink.portNumber);
    // STOP ends the cycle before the next block: every block request flushes the line first and would cut
    // off the dummy frame STOP may have sent.
    const int last = ReadVideoBlocks(display::VideoBlockCount(gProfile.videoPointCount),
                                     static_cast<std::uint16_t>(gVideo.videoDataSelector), true);
    RestoreReceiveHandler();
    if (last != 1)
        return;
    tk::SetAxisRange(gShell.mainPanel, MAINPANEL_GRAPHVideo, tk::AXIS_X, true, 1.0, gProfile.maxPixel);
    ShowMeasurement();
    const std::uint16_t* line = LiveThresholdLine();
    PlotProfile(gVideo.videoProfile, line, gVideo.videoPointPositions, gProfile.videoPointCount);
}

} // namespace

std::uint16_t VideoThresholdMode() {
    return tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_DROPvthdmode);
}

void RemoveReceiveHandler() {
    serial::InstallReceiveHandler(gLink.portNumber, nullptr, 0);
}

void RestoreReceiveHandler() {
    serial::InstallReceiveHandler(gLink.portNumber, &OnComReceive, static_cast<int>(frame::kFrameBytes));
}

int ReadVideoBlock(std::uint16_t start, std::uint16_t selector) {
    const int port = gLink.portNumber;
    serial::FlushOutQ(port);
    serial::FlushInQ(port);
    std::uint16_t data[frame::kDataWords] = {selector};
    SetCommandHeader(frame::CMD_VIDEO_BLOCK, start);
    BuildCommandFrame(frame::CMD_VIDEO_BLOCK, start, data);
    WriteCommandFrame();
    ShowStatusLine(display::BlockWaitingText(start));

    const bool arrived = WaitUntil([port] { return serial::GetInQLen(port) >= display::kVideoBlockBytes; },
                                   gLink.replyTimeout);
    const int got = serial::ComRd(port, gLink.replyFrame, serial::GetInQLen(port));
    int result = 0;
    if (!arrived) {
        ShowStatusLine(Text(Msg::VideoBlockTimeout));
    } else if (got == display::kVideoBlockBytes) {
        std::uint16_t* target = selector == 0 ? gVideo.videoProfile : gVideo.sensorThresholdCurve;
        // Starts beyond the arrays' 1024 entries have nowhere to go.
        if (start <= VideoState::kPoints - display::kVideoBlockWords)
            display::StoreBlockWords(gLink.replyFrame, target + start);
        ShowStatusLine(Text(Msg::VideoBlockReceived));
        result = 1;
    } else {
        ShowStatusLine(Text(Msg::VideoBlockTooLong));
    }
    return result;
}

int ReadVideoBlocks(int blocks, std::uint16_t selector, bool untilStopped) {
    int result = 0;
    for (int b = 0; b < blocks; ++b) {
        if (untilStopped && gLink.stopRequest != 0)
            return 0;
        result = ReadVideoBlock(static_cast<std::uint16_t>(b * display::kVideoBlockWords), selector);
        if (result != 1)
            break;
    }
    return result;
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

void VideoLoop() {
    // TEACH and RESET would exchange frames in the middle of a block read, without the receive handler: the
    // video mode's rule dims them with RUN, VIDEO and GET.
    PrepareLivePanel(MAINPANEL_GRAPHVideo, MAINPANEL_TOGGButtonRaw);
    gLink.stopRequest = 0;
    AwaitOutstandingRunReply();
    while (gLink.stopRequest == 0) {
        VideoCycle();
        tk::ProcessSystemEvents();
    }
    RestoreIdleControls();
    RestoreReceiveHandler();
    // Only what came in is dropped: the output may hold the dummy frame that STOP has just sent.
    serial::FlushInQ(gLink.portNumber);
}

void VideoRefresh() {
    RemoveReceiveHandler();
    serial::FlushInQ(gLink.portNumber);
    serial::FlushOutQ(gLink.portNumber);
    gVideo.videoDataSelector = tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_CurveSwitch);
    ReadVideoBlocks(display::VideoBlockCount(gProfile.videoPointCount),
                    static_cast<std::uint16_t>(gVideo.videoDataSelector));
    RestoreReceiveHandler();
    const bool fixed = VideoThresholdMode() == 0;
    ShowMeasurement();
    PlotProfile(gVideo.videoProfile, fixed ? gVideo.videoThresholdLine : gVideo.sensorThresholdCurve,
                gVideo.videoPointPositions, gProfile.videoPointCount);
}

namespace {

void StartVideoMode() {
    SelectMemoryTarget(MEMORY_RAM);
    gVideo.videoDataSelector = 0;
    VideoLoop();
}

} // namespace

int CC_BTNVideo(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &StartVideoMode});
}
