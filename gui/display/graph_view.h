// The live graphs' view toggles: ZOOM of the roll graph (read at its next sample) and RAW of the video graph.
#pragma once

struct Window;

// RAW's release: when it is on, both threshold lines are flat at their set levels.
void FlattenThresholdLines(Window& w);
