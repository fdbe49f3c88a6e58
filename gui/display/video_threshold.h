// The video threshold: FIXED line or AUTO curve, the slider that sets it, and storing the AUTO threshold
// in the sensor.
#pragma once
#include <qcoro/qcorotask.h>

#include <cstdint>

struct Window;

// The threshold the slider shows, drawn on the video graph: the FIXED line, or the AUTO curve's preview.
void DrawSliderThreshold(Window& w);
// While the slider moves in AUTO mode, reads the profile afresh (a live mode that runs ends).
void RefreshProfileWhileDragging(Window& w);
// The threshold mode chosen: the controls it governs, the slider's value and the line or curve drawn.
void ApplyThresholdMode(Window& w);
// Asks the user to uncover the light section, then stores the AUTO threshold in the sensor.
void StartSavingThreshold(Window& w);

// Sends the AUTO threshold (and the CurveSwitch value) to the sensor and reports the acknowledgement.
QCoro::Task<> SaveAutoThreshold(Window& w, std::uint16_t threshold, std::uint16_t switchValue);
