/*
 * Registers the run, stop, video, zoom and raw handlers with the toolkit, each under a string that
 * spells the function's own name, so the two stay in step.
 */
#include "gui/display/display_callbacks.h"

#include "gui/display/graph_view.h"
#include "gui/display/run_mode.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_threshold.h"
#include "gui/toolkit/toolkit.h"

void RegisterDisplayCallbacks() {
    tk::RegisterCallback("CC_BTNRun", &CC_BTNRun);
    tk::RegisterCallback("CC_BTNStop", &CC_BTNStop);
    tk::RegisterCallback("CC_BTNVideo", &CC_BTNVideo);
    tk::RegisterCallback("CC_TOGGButtonZoom", &CC_TOGGButtonZoom);
    tk::RegisterCallback("CC_TOGGButtonRaw", &CC_TOGGButtonRaw);
}
