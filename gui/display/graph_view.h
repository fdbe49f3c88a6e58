// The live graphs' view toggles: ZOOM of the roll graph (read at its next sample) and RAW of the video graph.
#pragma once

struct Window;

// ZOOM: the roll graph's range at its next sample.
void ChooseRollZoom(Window& w, bool zoomed);
// RAW: when it is on, both threshold lines are flat at their set levels.
void ChooseRawThresholds(Window& w, bool raw);
