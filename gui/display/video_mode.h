// Video mode: the CCD intensity profile and the threshold curve, read in blocks of 64 words and drawn in
// the video graph.
#pragma once
#include "core/link_outcome.h"

#include <qcoro/qcorotask.h>

#include <cstdint>

struct Window;

// VIDEO's release: the memory choice goes to RAM and video mode starts.
void StartVideoMode(Window& w);

// The operation VIDEO's commit starts: run frame, then the blocks, cycle after cycle on the open port's
// link until STOP, a run-frame time-out or another operation ends it (the sensor's stopLiveMode or the link's
// stop).
QCoro::Task<> VideoLoop(Window& w);
// Reads `blocks` blocks from pixel 0 on (selector 0: intensity profile, else threshold curve), showing
// the waiting text of each block and the outcome, and stores every block that came; Ok when all came.
QCoro::Task<sensorlink::Status> ReadVideoBlocks(Window& w, int blocks, std::uint16_t selector);
// Reads the profile or threshold curve once (by the CurveSwitch) and redraws the video graph.
QCoro::Task<> VideoRefresh(Window& w);
// The same when a port is open, with the threshold curve taken as the AUTO preview.
QCoro::Task<> RefreshVideoProfile(Window& w);
// The threshold mode the page shows: 0 FIXED, 1 AUTO.
std::uint16_t VideoThresholdMode(Window& w);
// Redraws the video graph: the profile in red and a threshold line in dark green, `count` points.
void PlotProfile(Window& w, const std::uint16_t* profile, const std::uint16_t* line, const double* positions,
                 int count);
