#include "gui/display/graph_view.h"

#include "core/display_math.h"
#include "gui/display/video_state.h"
#include "gui/params/param_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

namespace {

// Turning RAW on flattens both threshold lines; they show with the video graph's next redraw.
void FlattenThresholdLines() {
    if (tk::GetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGButtonRaw) != 1)
        return;
    const auto& p1 = gParams.set.para1;
    display::FillRawLines(gVideo.videoThresholdLine, gVideo.thresholdPreview, gProfile.videoFullScale,
                          p1.videoThdFix, p1.videoThdAuto);
}

} // namespace

// The toggle's state is read by the roll graph at its next sample.
int CC_TOGGButtonZoom(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {});
}

int CC_TOGGButtonRaw(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {.valueChanged = &FlattenThresholdLines});
}

int CC_GRAPHRaw(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {});
}

int CC_GRAPHVideo(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {});
}

int CC_GRAPHData(int panel, int control, int event, void*, int, int) {
    return HandleControlEvent(panel, control, event, {});
}
