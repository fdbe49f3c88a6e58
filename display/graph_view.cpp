#include "graph_view.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "display/display_math.h"
#include "display/video_state.h"
#include "params/help_texts.h"
#include "params/param_state.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

namespace {

int HelpOnRightClick(int panel, int control, int event) {
    if (event == tk::EVENT_RIGHT_CLICK)
        RequestHelp(panel, control);
    return 0;
}

} // namespace

// The toggle's state is read by the roll graph at its next sample.
int CC_TOGGButtonZoom(int panel, int control, int event, void*, int, int) {
    return HelpOnRightClick(panel, control, event);
}

// Turning RAW on flattens both threshold lines; they show with the video graph's next redraw.
int CC_TOGGButtonRaw(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_VAL_CHANGED && tk::GetCtrlInt(panel, control) == 1) {
        const auto& p1 = gParams.set.para1;
        display::FillRawLines(gVideo.videoThresholdLine, gVideo.thresholdPreview, gProfile.videoFullScale,
                              p1.videoThdFix, p1.videoThdAuto);
    }
    return 0;
}

int CC_GRAPHRaw(int panel, int control, int event, void*, int, int) {
    return HelpOnRightClick(panel, control, event);
}

int CC_GRAPHVideo(int panel, int control, int event, void*, int, int) {
    return HelpOnRightClick(panel, control, event);
}

int CC_GRAPHData(int panel, int control, int event, void*, int, int) {
    return HelpOnRightClick(panel, control, event);
}
