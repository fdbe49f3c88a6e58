// Video mode: the CCD intensity profile and the threshold curve read in blocks of 64 words.
#pragma once

// Reads the profile or threshold curve once and redraws the video graph.
void VideoRefresh();
