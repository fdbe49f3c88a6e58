#include "gui/display/graph_view.h"
#include "gui/shell/window.h"

#include "core/display_math.h"
#include "gui/display/video_state.h"
#include "gui/params/param_state.h"
#include "gui/shell/control_events.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

namespace {

// Turning RAW on flattens both threshold lines; they show with the video graph's next redraw.
void FlattenThresholdLines(Window& w) {
    if (tk::GetCtrlInt(w.shell.mainPanel, MAINPANEL_TOGGButtonRaw) != 1)
        return;
    const auto& p1 = w.sensor.params.para1;
    display::FillRawLines(w.video.videoThresholdLine, w.video.thresholdPreview,
                          w.sensor.profile.videoFullScale, p1.videoThdFix, p1.videoThdAuto);
}

} // namespace

// The toggle's state is read by the roll graph at its next sample.
int CC_TOGGButtonZoom(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return HandleControlEvent(w, panel, control, event, {});
}

int CC_TOGGButtonRaw(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return HandleControlEvent(w, panel, control, event, {.valueChanged = &FlattenThresholdLines});
}
