// How the user has the live graphs shown: the roll graph zoomed (ZOOM) and the video graph's threshold lines
// flat at their set levels (RAW). The toggles report the user's choice here; the graphs read it here.
#pragma once

struct GraphViewState {
    bool rollZoomed = false;
    bool rawThresholds = false;
};
