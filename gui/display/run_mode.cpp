#include "gui/display/run_mode.h"

#include "core/display_math.h"
#include "core/parameter_set.h"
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
#include "ui/panel_ids.h"

#include <QPointer>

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

void RestoreIdleControls() {
    gLink.stopRequest = 1;
    // As the connection allows: without a compatible sensor on an open line they stay dimmed, also when
    // STOP is pressed with nothing running.
    ApplySensorControls();
    const bool fixed = tk::GetCtrlU16(gShell.paraPanel2, PARAPANEL2_DROPvthdmode) == 0;
    tk::SetCtrlDimmed(gShell.paraPanel2, PARAPANEL2_CBTNSaveThreshold, fixed);
}

namespace {

sensorlink::DataWords Para0Words() {
    sensorlink::DataWords words{};
    params::PackFrame(gParams.set, 0, words.data());
    return words;
}

} // namespace

// One request is outstanding at a time (the link's rule); each answer is shown once the next request is on
// its way, so that the drawing overlaps the wait instead of delaying the request.
QCoro::Task<> RunMode() {
    PrepareLivePanel(MAINPANEL_GRAPHRaw, MAINPANEL_TOGGButtonZoom);
    SelectMemoryTarget(MEMORY_RAM);
    gLink.stopRequest = 0;
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (!link) {
        ShowStatusLine(Text(Msg::LineTimeout));
        RestoreIdleControls();
        co_return;
    }
    const QPointer<sensorlink::SensorLink> alive(link);
    sensorlink::Outcome<sensorlink::ReplyWords> reply;
    {
        // The line check: the frame words as they stand, and "Line Ok!" once it is written.
        LineSequence::Hold hold = co_await WindowLineSequence().take();
        if (gLink.stopRequest == 0 && alive) {
            const OnRequestWritten lineOk(link, frame::CMD_RUN, Text(Msg::LineOk));
            reply = co_await link->runRequest();
        }
    }
    while (gLink.stopRequest == 0 && alive) {
        if (!reply.ok()) {
            if (reply.status == sensorlink::Status::TimedOut)
                ShowStatusLine(Text(Msg::LineTimeout));
            break;
        }
        LineSequence::Hold hold = co_await WindowLineSequence().take();
        // STOP, or an exchange that failed while this loop waited for the line, ends it before anything is
        // sent.
        if (gLink.stopRequest != 0 || !alive)
            break;
        // The answer is decoded first: the sensor's set point in it goes out with the next request.
        gMeasurement = display::DecodeRunWords(reply.value.data(), &gParams.set.para0.teachValue);
        QCoro::Task<sensorlink::Outcome<sensorlink::ReplyWords>> next = link->runRequest(Para0Words());
        ShowMeasurement();
        PlotRollGraph();
        reply = co_await std::move(next);
    }
    RestoreIdleControls();
}

QCoro::Task<> SendDummyFrameOnLine() {
    sensorlink::SensorLink* link = SensorLinkInUse();
    bool written = false;
    if (link)
        written = (co_await link->sendDummyFrame()).ok();
    ShowLinkNotice(Notice::Text, written ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
}

namespace {

// RUN's press: the answer to the last run's final request is awaited first, since the dummy frame flushes
// the input it would arrive in; the run that the release starts follows the dummy frame.
QCoro::Task<> RunPress() {
    LineSequence::Hold hold = co_await WindowLineSequence().take();
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        co_await link->settleOutstanding();
    co_await SendDummyFrameOnLine();
}

// STOP's press ends what runs on the line; in RS-232-Mode 2 the dummy frame follows at once.
QCoro::Task<> StopPress(bool dummyFrame) {
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (!link) {
        if (dummyFrame)
            ShowLinkNotice(Notice::Text, Text(Msg::DummyByteNotWritten));
        co_return;
    }
    const auto sent =
        co_await link->stop(dummyFrame ? sensorlink::StopSends::DummyFrame : sensorlink::StopSends::Nothing);
    if (dummyFrame)
        ShowLinkNotice(Notice::Text,
                       sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
}

void StartRunMode() {
    StartOperation(RunMode());
}

void PressRun() {
    StartOperation(RunPress());
}

void StopOnPress() {
    gLink.stopRequest = 1;
    StartOperation(StopPress(gParams.set.para1.rs232Mode == 2));
}

void StopOnRelease() {
    gLink.stopRequest = 1;
    RestoreIdleControls();
}

} // namespace

int CC_BTNRun(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &StartRunMode, .leftClick = &PressRun});
}

int CC_BTNStop(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(
        panel, control, event,
        {.commit = &StopOnRelease, .leftClick = &StopOnPress, .keyPressAsLeftClick = true});
}
