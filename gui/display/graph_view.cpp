#include "gui/display/graph_view.h"
#include "gui/window/window.h"

#include "core/display_math.h"
#include "gui/window/param_state.h"
#include "gui/window/video_state.h"

void ChooseRollZoom(Window& w, bool zoomed) {
    w.view.rollZoomed = zoomed;
}

// Turning RAW on flattens both threshold lines; they show with the video graph's next redraw.
void ChooseRawThresholds(Window& w, bool raw) {
    w.view.rawThresholds = raw;
    if (!raw)
        return;
    const auto& p1 = w.sensor.params().para1;
    display::FillRawLines(w.video.videoThresholdLine, w.video.thresholdPreview,
                          w.sensor.profile().videoFullScale, p1.videoThdFix, p1.videoThdAuto);
}
