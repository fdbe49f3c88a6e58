// Video mode: the CCD intensity profile and the threshold curve, read in blocks of 64 words and drawn in
// the video graph.
#pragma once
#include <cstdint>

int CC_BTNVideo(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The body of the VIDEO commit; returns when video mode has ended.
void VideoLoop();
// Requests the 64 words from `start` on (selector 0: intensity profile, else threshold curve) and stores
// them; 1 when exactly one block arrived in time, else 0. The receive handler must be removed.
int ReadVideoBlock(std::uint16_t start, std::uint16_t selector);
// Reads `blocks` blocks from 0 on, stopping at the first failure; returns the last block's result. With
// `untilStopped`, a stop request also ends the reading (the result is then 0).
int ReadVideoBlocks(int blocks, std::uint16_t selector, bool untilStopped = false);
// The receive handler goes while raw block bytes are read, and comes back afterwards.
void RemoveReceiveHandler();
void RestoreReceiveHandler();
// The threshold-mode selector: 0 FIXED, 1 AUTO.
std::uint16_t VideoThresholdMode();
// Reads the profile or threshold curve once (by the CurveSwitch) and redraws the video graph.
void VideoRefresh();
// Redraws the video graph: the profile in red and a threshold line in dark green, `count` points.
void PlotProfile(const std::uint16_t* profile, const std::uint16_t* line, const double* positions, int count);
