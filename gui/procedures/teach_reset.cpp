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
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/procedure_commands.h"
#include "link/wait.h"
#include "ui/panel_ids.h"

namespace {

constexpr double kPauseBetweenFrames = 0.1; // seconds between reading frame 0 and frame 1
constexpr double kCursorHeight = 0.75;

// An operation that used the line while run mode goes on lets the run loop send its next request.
void HandBackToRunLoop() {
    if (gLink.stopRequest == 0)
        gLink.replyStatus = frame::REPLY_RUN;
}

} // namespace

void TeachSetPoint() {
    // Controls that do not fit the parameter set send nothing (the reason is on the StatusLine), and a
    // running run mode goes on untouched.
    if (!CollectParameters())
        return;
    std::uint16_t para0[frame::kDataWords];
    params::PackFrame(gParams.set, 0, para0);
    if (SendTeachCommand(para0, Text(Msg::SetpointTaught))) {
        ReadParameterFrame(MEMORY_RAM, 0);
        Pause(kPauseBetweenFrames);
        ReadParameterFrame(MEMORY_RAM, 1);
    } else {
        ShowStatusLine(Text(Msg::LineTimeout));
        gLink.stopRequest = 1;
    }
    const std::uint16_t x = procedures::TeachCursorX(gParams.set.para0.teachValue, gProfile.maxPixel);
    tk::SetGraphCursor(gShell.mainPanel, MAINPANEL_EvaluationGraph, 1, x, kCursorHeight);
    HandBackToRunLoop();
}

void ResetExtremes() {
    if (SendResetExtremesCommand(Text(Msg::ResettingExtremes))) {
        ShowStatusLine(Text(Msg::ExtremesReset));
    } else {
        ShowStatusLine(Text(Msg::ReplyTimeout));
        gLink.stopRequest = 1;
    }
    HandBackToRunLoop();
}

int CC_ButtonTeach(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &TeachSetPoint});
}

int CC_ButtonReset(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.commit = &ResetExtremes});
}
