// Video mode: the CCD intensity profile and the threshold curve read in blocks of 64 words.
#pragma once
#include <cstdint>

// Reads the profile or threshold curve once and redraws the video graph.
void VideoRefresh();
// Redraws the video graph: the profile in red and a threshold line in dark green, `count` points.
void PlotProfile(const std::uint16_t* profile, const std::uint16_t* line, const double* positions, int count);
