// The current measurement values, decoded from the last run or record reply, and the roll graph's history.
#pragma once
#include "core/measurement.h"

#include <cstdint>

// The last 100 samples of the roll graph's six traces, interleaved, oldest first. Kept from one run to
// the next: a new run starts with the history of the last one.
struct RollHistory {
    double values[600] = {};
};

// When the last run request of a live mode went out while its answer has not been taken yet (-1: none
// outstanding). A live mode that starts meanwhile waits for that answer first: one request at a time.
struct LiveRequestState {
    double runRequestSentAt = -1.0;
};

extern MeasurementValues gMeasurement;
extern RollHistory gRollHistory;
extern LiveRequestState gLiveRequest;
// Start values of all three.
void ResetMeasurementState();
