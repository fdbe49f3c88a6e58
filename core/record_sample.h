// One sample of a record reply (reply code 18 or 19), in the record word order: the measured value first,
// then the edges, the length and the edge count (the run reply puts the edges first).
#pragma once
#include <cstdint>

namespace recorder {

struct RecordSample {
    std::uint16_t measValue = 0;  // M-VALUE, word 0
    std::uint16_t leftEdge = 0;   // E-LEFT, word 1
    std::uint16_t rightEdge = 0;  // E-RIGHT, word 2
    std::uint32_t measLength = 0; // M-VAL, word 3 low half + 65536 x word 4
    std::uint16_t edgeCount = 0;  // EDGES, word 5
};

// Takes the sample from the 16 decoded words of a record reply.
RecordSample DecodeRecordWords(const std::uint16_t* frameWords);

} // namespace recorder
