#include "gui/display/run_mode.h"
#include "gui/window/window.h"

#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/memory_target.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"
#include "model/live_loops.h"
#include "model/sensor.h"

#include <utility>

void RestoreIdleControls(Window& w) {
    w.sensor.stopLiveMode();
    // As the connection allows: without a compatible sensor on an open line they stay dimmed, also when
    // STOP is pressed with nothing running.
    ApplyLiveControls(w, rules::Activity::Idle);
}

// The model's run loop with the window's turns: the user's other actions keep their exchanges together
// between two requests, and whatever stops the live modes ends it before the next request. Each answer is
// shown once the next request is on its way, so that the drawing overlaps the wait.
QCoro::Task<> RunMode(Window& w) {
    ApplyLiveControls(w, rules::Activity::RunMode);
    SelectMemoryTarget(w, MEMORY_RAM);
    model::LoopTurns turns = w.sensor.startLiveMode(true);
    const std::uint64_t started = w.sensor.liveModeStarts();
    if (!w.sensor.lineOpen()) {
        ShowStatusLine(w, Text(Msg::LineTimeout));
        RestoreIdleControls(w);
        co_return;
    }
    // The line check is the first request: "Line Ok!" once it is written.
    bool lineChecked = false;
    const OnRequestWritten lineOk(w.sensor, frame::CMD_RUN, [&w, &lineChecked](std::uint16_t) {
        if (!std::exchange(lineChecked, true))
            ShowStatusLine(w, Text(Msg::LineOk));
    });
    const auto showCycle = [&w](const model::RunCycle&) {
        ShowMeasurement(w);
        PlotRollGraph(w);
        return true;
    };
    const model::LoopEnd end = co_await w.sensor.runMeasurements(showCycle, std::move(turns));
    // A live mode started since has the controls and the line now.
    if (!w.sensor.endLiveMode(started))
        co_return;
    if (end == model::LoopEnd::TimedOut)
        ShowStatusLine(w, Text(Msg::LineTimeout));
    RestoreIdleControls(w);
}

QCoro::Task<> SendDummyFrameOnLine(Window& w) {
    const sensorlink::Outcome<> sent = co_await w.sensor.sendDummyFrame();
    const bool written = sent.ok();
    ShowLinkNotice(w, Notice::Text, written ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
}

namespace {

// RUN's press: the answer to the last run's final request is awaited first, since the dummy frame flushes
// the input it would arrive in; the run that the release starts follows the dummy frame.
QCoro::Task<> RunPress(Window& w) {
    model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
    co_await w.sensor.settleOutstanding();
    co_await SendDummyFrameOnLine(w);
}

// STOP's press ends what runs on the line; in RS-232-Mode 2 the dummy frame follows at once.
QCoro::Task<> StopPress(Window& w, bool dummyFrame) {
    if (!w.sensor.lineOpen()) {
        if (dummyFrame)
            ShowLinkNotice(w, Notice::Text, Text(Msg::DummyByteNotWritten));
        co_return;
    }
    const auto sent = co_await w.sensor.stop(dummyFrame ? sensorlink::StopSends::DummyFrame
                                                        : sensorlink::StopSends::Nothing);
    if (dummyFrame)
        ShowLinkNotice(w, Notice::Text,
                       sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
}

} // namespace

void StartRunMode(Window& w) {
    StartOperation(w, RunMode(w));
}

void PressRun(Window& w) {
    StartOperation(w, RunPress(w));
}

void StopOnPress(Window& w) {
    w.sensor.stopLiveMode();
    StartOperation(w, StopPress(w, w.sensor.params().para1.rs232Mode == 2));
}

void StopOnRelease(Window& w) {
    w.sensor.stopLiveMode();
    RestoreIdleControls(w);
}
