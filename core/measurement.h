// The measurement values the sensor reports in a run or record reply, decoded.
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
