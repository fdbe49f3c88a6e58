#include "gui/display/run_mode.h"

#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/measurement_state.h"
#include "gui/params/memory_target.h"
#include "gui/params/param_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "ui/panel_ids.h"

namespace {

void FlushBothQueues(int port) {
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
}

// Takes a reply: a run reply is decoded; any other reply (a parameter frame that an operation exchanged
// meanwhile, a record frame) is no measurement and is dropped. True for a run reply.
bool TakeReceivedFrame() {
    NoteRunReplyTaken();
    const bool run = LastReplyWasRun();
    if (run)
        DecodeRunFrame();
    gLink.frameReceived = 0;
    FlushBothQueues(gLink.portNumber);
    return run;
}

// Shows the decoded run reply. It runs once the next request is on the line, so that the displays and the
// drawing they ask for overlap the wait for its answer instead of delaying the request.
void ShowDecodedFrame() {
    ShowMeasurement();
    PlotRollGraph();
}

void SendNextRunRequest() {
    FlushBothQueues(gLink.portNumber);
    LoadFrameWords(0);
    SetCommandHeader(frame::CMD_RUN, 0);
    BuildCommandFrame(frame::CMD_RUN, 0, gLink.frameWords);
    gLink.replyStatus = frame::REPLY_NONE;
    NoteRunRequestSent();
    WriteCommandFrame();
}

} // namespace

void PrepareLivePanel(int graph, int toggle) {
    const int main = gShell.mainPanel;
    for (int g : {MAINPANEL_GRAPHRaw, MAINPANEL_GRAPHVideo, MAINPANEL_GRAPHData})
        tk::SetCtrlVisible(main, g, g == graph);
    for (int t : {MAINPANEL_TOGGButtonZoom, MAINPANEL_TOGGButtonRaw})
        tk::SetCtrlVisible(main, t, t == toggle);
    ApplySensorControls(graph == MAINPANEL_GRAPHVideo ? rules::Activity::VideoMode
                                                      : rules::Activity::RunMode);
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_CBTNSaveThreshold, true);
}

void NoteRunRequestSent() {
    gLiveRequest.runRequestSentAt = tk::Timer();
}

void NoteRunReplyTaken() {
    gLiveRequest.runRequestSentAt = -1.0;
}

void SettleOutstandingRunReply() {
    const double sentAt = gLiveRequest.runRequestSentAt;
    if (sentAt < 0.0)
        return;
    const int port = gLink.portNumber;
    const auto came = [port] {
        return gLink.frameReceived == 1 ||
               serial::ReceivedBytes(port) >= static_cast<int>(frame::kFrameBytes);
    };
    const double left = gLink.replyTimeout - (tk::Timer() - sentAt);
    if (!came() && serial::ReceivedBytes(port) > 0 && left > 0.0)
        WaitUntil(came, left);
    if (came())
        NoteRunReplyTaken();
}

void AwaitOutstandingRunReply() {
    const double sentAt = gLiveRequest.runRequestSentAt;
    if (sentAt < 0.0 || gLink.frameReceived == 1) {
        NoteRunReplyTaken();
        return;
    }
    const double left = gLink.replyTimeout - (tk::Timer() - sentAt);
    if (left > 0.0)
        WaitUntil([] { return gLink.frameReceived == 1 || gLink.stopRequest != 0; }, left);
    // Ended by STOP: the answer is still on its way for the next start to wait for.
    if (gLink.frameReceived == 1 || gLink.stopRequest == 0)
        NoteRunReplyTaken();
}

bool LastReplyWasRun() {
    return frame::WordAt(gLink.replyFrame, 1) == frame::CMD_RUN;
}

void DecodeRunFrame() {
    gMeasurement = display::DecodeRunWords(gLink.frameWords, &gParams.set.para0.teachValue);
}

void RestoreIdleControls() {
    gLink.stopRequest = 1;
    // As the connection allows: without a compatible sensor on an open line they stay dimmed, also when
    // STOP is pressed with nothing running.
    ApplySensorControls();
    const bool fixed = tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_DROPvthdmode) == 0;
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_CBTNSaveThreshold, fixed);
}

// One request is outstanding at a time: a reply is decoded and shown first, and only a run reply (or an
// operation that hands the line back with ReplyStatus 8) lets the next request go out.
void RunLoop() {
    PrepareLivePanel(MAINPANEL_GRAPHRaw, MAINPANEL_TOGGButtonZoom);
    SelectMemoryTarget(MEMORY_RAM);
    gLink.stopRequest = 0;
    AwaitOutstandingRunReply();
    gLink.frameReceived = 0;
    gLink.replyStatus = frame::REPLY_NONE;
    double t0 = tk::Timer();
    if (gLink.stopRequest == 0) {
        NoteRunRequestSent();
        CheckLine();
    }
    for (;;) {
        // STOP during a wait ends the loop before anything is flushed or sent: a flush would throw away the
        // dummy frame STOP may have sent, and a new request would ask the sensor again.
        if (gLink.stopRequest != 0)
            break;
        const bool show = gLink.frameReceived == 1 && TakeReceivedFrame();
        const bool sent = gLink.replyStatus == frame::REPLY_RUN;
        if (sent)
            SendNextRunRequest();
        if (show)
            ShowDecodedFrame();
        if (sent) // the time-out counts from here, never from before the request went out
            t0 = tk::Timer();
        const double elapsed = tk::Timer() - t0;
        if (elapsed > gLink.replyTimeout) {
            ShowStatusLine(Text(Msg::LineTimeout));
            gLink.stopRequest = 1;
            break;
        }
        // Sleeps until the reply, another callback or the deadline gives something to do.
        WaitUntil(
            [] {
                return gLink.frameReceived == 1 || gLink.replyStatus == frame::REPLY_RUN ||
                       gLink.stopRequest != 0;
            },
            gLink.replyTimeout - elapsed);
    }
    RestoreIdleControls();
    SettleOutstandingRunReply();
    gLink.replyStatus = frame::REPLY_NONE;
    gLink.frameReceived = 0;
    // Only what came in is dropped: the output may hold the dummy frame that STOP has just sent.
    serial::FlushInQ(gLink.portNumber);
}

namespace {

void SendRunDummyFrame() {
    // The dummy frame flushes the input, which may hold the answer to the last run's final request.
    SettleOutstandingRunReply();
    SendDummyFrame(gLink.portNumber);
}

QCoro::Task<> StopLinkOperation(sensorlink::SensorLink* link) {
    co_await link->stop(sensorlink::StopSends::Nothing);
}

void StopOnPress() {
    // A live mode that runs on the link ends in the middle of its wait.
    const bool liveModeRuns = gLink.stopRequest == 0;
    gLink.stopRequest = 1;
    if (sensorlink::SensorLink* link = SensorLinkInUse(); link && liveModeRuns)
        StartOperation(StopLinkOperation(link));
    if (gParams.set.para1.rs232Mode == 2)
        SendDummyFrame(gLink.portNumber);
}

void StopOnRelease() {
    gLink.stopRequest = 1;
    RestoreIdleControls();
}

} // namespace

int CC_BTNRun(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &RunLoop, .leftClick = &SendRunDummyFrame});
}

int CC_BTNStop(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(
        panel, control, event,
        {.commit = &StopOnRelease, .leftClick = &StopOnPress, .keyPressAsLeftClick = true});
}
