#include "gui/display/graph_view.h"
#include "gui/shell/window.h"

#include "core/display_math.h"
#include "gui/display/video_state.h"
#include "gui/params/param_state.h"
#include "gui/shell/main_form.h"
#include "gui/toolkit/toolkit.h"

// Turning RAW on flattens both threshold lines; they show with the video graph's next redraw.
void FlattenThresholdLines(Window& w) {
    if (tk::GetCtrlInt(MainForm(w).rawButton) != 1)
        return;
    const auto& p1 = w.sensor.params.para1;
    display::FillRawLines(w.video.videoThresholdLine, w.video.thresholdPreview,
                          w.sensor.profile.videoFullScale, p1.videoThdFix, p1.videoThdAuto);
}
