/*
 * Holds the one shared video state and can set it back to its initial values.
 */
#include "gui/display/video_state.h"

VideoState gVideo;

void ResetVideoState() {
    gVideo = VideoState{};
}
