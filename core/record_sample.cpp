/*
 * Picks one sample out of the decoded words of a record reply.
 */
#include "core/record_sample.h"

namespace recorder {

RecordSample DecodeRecordWords(const std::uint16_t* w) {
    RecordSample s;
    s.measValue = w[0];
    s.leftEdge = w[1];
    s.rightEdge = w[2];
    // Widened before the shift because uint16_t promotes to signed int; words 1 and 2 give 131073.
    s.measLength = static_cast<std::uint32_t>(w[3]) | (static_cast<std::uint32_t>(w[4]) << 16);
    s.edgeCount = w[5];
    return s;
}

} // namespace recorder
