// The video refresh for the callers that still wait in place for the sensor (identification, a read of
// PARA1, the window's start-up): it reads the blocks with the older byte functions. It goes once those
// callers await VideoRefresh(link).
#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "ui/panel_ids.h"

namespace {

void RemoveReceiveHandler() {
    serial::InstallReceiveHandler(gLink.portNumber, nullptr, 0);
}

void RestoreReceiveHandler() {
    serial::InstallReceiveHandler(gLink.portNumber, &OnComReceive, static_cast<int>(frame::kFrameBytes));
}

// Requests the 64 words from `start` on and stores them; 1 when exactly one block arrived in time.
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
        if (start <= VideoState::kPoints - display::kVideoBlockWords)
            display::StoreBlockWords(gLink.replyFrame, target + start);
        ShowStatusLine(Text(Msg::VideoBlockReceived));
        result = 1;
    } else {
        ShowStatusLine(Text(Msg::VideoBlockTooLong));
    }
    return result;
}

} // namespace

void VideoRefresh() {
    RemoveReceiveHandler();
    serial::FlushInQ(gLink.portNumber);
    serial::FlushOutQ(gLink.portNumber);
    gVideo.videoDataSelector = tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_CurveSwitch);
    const int blocks = display::VideoBlockCount(gProfile.videoPointCount);
    for (int b = 0; b < blocks; ++b)
        if (ReadVideoBlock(static_cast<std::uint16_t>(b * display::kVideoBlockWords),
                           static_cast<std::uint16_t>(gVideo.videoDataSelector)) != 1)
            break;
    RestoreReceiveHandler();
    const bool fixed = VideoThresholdMode() == 0;
    ShowMeasurement();
    PlotProfile(gVideo.videoProfile, fixed ? gVideo.videoThresholdLine : gVideo.sensorThresholdCurve,
                gVideo.videoPointPositions, gProfile.videoPointCount);
}
