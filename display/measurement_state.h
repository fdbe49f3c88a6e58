// The current measurement values, decoded from the last run or record reply, and the roll graph's history.
#pragma once
#include <cstdint>

struct MeasurementValues {
    std::uint16_t leftEdge = 0;
    std::uint16_t rightEdge = 0;
    std::uint16_t measValue = 0;
    std::uint32_t measLength = 0; // word 3 low half, word 4 high half
    std::uint16_t reportedTolerance = 0;
    std::uint16_t edgeCount = 0;
    std::uint16_t edgeSideA = 0;
    std::uint16_t edgeSideB = 0;
    std::uint16_t powerLevel = 0;
    std::uint16_t heldMaximum = 0;
    std::uint16_t heldMinimum = 0;
    std::uint16_t outputState = 0;
    std::uint16_t spareWord = 1;
    std::uint16_t triggerPixelCount = 0;
};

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
