#include "gui/params/teach_reset.h"
#include "gui/window/window.h"

#include "core/frame_codec.h"
#include "core/procedure_math.h"
#include "core/status_texts.h"
#include "gui/params/parameter_transfer.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"

namespace {

constexpr double kPauseBetweenFrames = 0.1; // seconds between reading frame 0 and frame 1
constexpr double kCursorHeight = 0.75;

// An exchange that failed ends run mode, which sees it before its next request.
void EndRunMode(Window& w) {
    w.sensor.stopLiveMode();
}

// TEACH: the set point is taught from PARA0 and both frames read back from RAM, with no run request
// between them; run mode goes on afterwards.
QCoro::Task<> TeachOnLine(Window& w, sensorlink::DataWords para0) {
    {
        model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
        bool taught = false;
        {
            const OnRequestWritten written(w, frame::CMD_TEACH, Text(Msg::SetpointTaught));
            const sensorlink::Outcome<> answered = co_await w.sensor.teach(para0);
            taught = answered.ok();
        }
        if (taught) {
            co_await ReadBothFramesFromSensor(w, MEMORY_RAM, kPauseBetweenFrames);
        } else {
            ShowStatusLine(w, Text(Msg::LineTimeout));
            EndRunMode(w);
        }
    }
    const std::uint16_t x =
        procedures::TeachCursorX(w.sensor.params().para0.teachValue, w.sensor.profile().maxPixel);
    tk::SetGraphCursor(MainForm(w).evaluationGraph, 1, x, kCursorHeight);
}

QCoro::Task<> ResetExtremesOnLine(Window& w) {
    model::LineSequence::Hold hold = co_await w.sensor.keepTogether();
    bool reset = false;
    {
        const OnRequestWritten written(w, frame::CMD_RESET_MAXMIN, Text(Msg::ResettingExtremes));
        const sensorlink::Outcome<> answered = co_await w.sensor.resetExtremes();
        reset = answered.ok();
    }
    if (reset) {
        ShowStatusLine(w, Text(Msg::ExtremesReset));
    } else {
        ShowStatusLine(w, Text(Msg::ReplyTimeout));
        EndRunMode(w);
    }
}

} // namespace

void TeachSetPoint(Window& w) {
    // Controls that do not fit the parameter set send nothing (the reason is on the StatusLine), and a
    // running run mode goes on untouched.
    if (!CollectParameters(w))
        return;
    sensorlink::DataWords para0{};
    params::PackFrame(w.sensor.params(), 0, para0.data());
    StartOperation(w, TeachOnLine(w, para0));
}

void ResetExtremes(Window& w) {
    StartOperation(w, ResetExtremesOnLine(w));
}
