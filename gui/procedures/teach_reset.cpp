#include "gui/procedures/teach_reset.h"

#include "core/frame_codec.h"
#include "core/procedure_math.h"
#include "core/status_texts.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_transfer.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "ui/panel_ids.h"

namespace {

constexpr double kPauseBetweenFrames = 0.1; // seconds between reading frame 0 and frame 1
constexpr double kCursorHeight = 0.75;

// An exchange that failed ends run mode, which sees it before its next request.
void EndRunMode() {
    gLink.stopRequest = 1;
}

// TEACH: the set point is taught from PARA0 and both frames read back from RAM, with no run request
// between them; run mode goes on afterwards.
QCoro::Task<> TeachOnLine(sensorlink::DataWords para0) {
    {
        LineSequence::Hold hold = co_await WindowLineSequence().take();
        sensorlink::SensorLink* link = SensorLinkInUse();
        bool taught = false;
        if (link) {
            const OnRequestWritten written(link, frame::CMD_TEACH, Text(Msg::SetpointTaught));
            taught = (co_await link->teach(para0)).ok();
        }
        if (taught) {
            co_await FetchParameterFrameFromSensor(MEMORY_RAM, 0);
            co_await PauseFor(kPauseBetweenFrames);
            co_await FetchParameterFrameFromSensor(MEMORY_RAM, 1);
        } else {
            ShowStatusLine(Text(Msg::LineTimeout));
            EndRunMode();
        }
    }
    const std::uint16_t x = procedures::TeachCursorX(gParams.set.para0.teachValue, gProfile.maxPixel);
    tk::SetGraphCursor(gShell.mainPanel, MAINPANEL_EvaluationGraph, 1, x, kCursorHeight);
}

QCoro::Task<> ResetExtremesOnLine() {
    LineSequence::Hold hold = co_await WindowLineSequence().take();
    sensorlink::SensorLink* link = SensorLinkInUse();
    bool reset = false;
    if (link) {
        const OnRequestWritten written(link, frame::CMD_RESET_MAXMIN, Text(Msg::ResettingExtremes));
        reset = (co_await link->resetExtremes()).ok();
    }
    if (reset) {
        ShowStatusLine(Text(Msg::ExtremesReset));
    } else {
        ShowStatusLine(Text(Msg::ReplyTimeout));
        EndRunMode();
    }
}

} // namespace

void TeachSetPoint() {
    // Controls that do not fit the parameter set send nothing (the reason is on the StatusLine), and a
    // running run mode goes on untouched.
    if (!CollectParameters())
        return;
    sensorlink::DataWords para0{};
    params::PackFrame(gParams.set, 0, para0.data());
    StartOperation(TeachOnLine(para0));
}

void ResetExtremes() {
    StartOperation(ResetExtremesOnLine());
}

int CC_ButtonTeach(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &TeachSetPoint});
}

int CC_ButtonReset(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &ResetExtremes});
}
