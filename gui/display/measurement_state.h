// The current measurement values, decoded from the last run or record reply, and the roll graph's history.
#pragma once
#include "core/measurement.h"

#include <cstdint>

// The last 100 samples of the roll graph's six traces, interleaved, oldest first. Kept from one run to
// the next: a new run starts with the history of the last one.
struct RollHistory {
    double values[600] = {};
};

extern MeasurementValues gMeasurement;
extern RollHistory gRollHistory;
// Start values of both.
void ResetMeasurementState();
