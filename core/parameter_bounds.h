// Bounds the numeric parameter inputs put on what the user types.
#pragma once
#include <cstdint>
#include <optional>

namespace params {

// Upper tolerance: the set point plus the tolerance may reach MaxPixel, not beyond.
std::uint16_t BoundUpperTolerance(std::uint16_t v, std::uint16_t teach, std::uint16_t maxPixel);
// Lower tolerance: at most the set point.
std::uint16_t BoundLowerTolerance(std::uint16_t v, std::uint16_t teach);
// Set point: 1 .. MaxPixel; above MaxPixel it becomes MaxPixel - 1.
std::uint16_t BoundTeachValue(std::uint16_t v, std::uint16_t maxPixel);
// Evaluation window edges: the corrected value, or none when the typed value is in range.
std::optional<std::uint16_t> BoundEvalBegin(std::uint16_t v, std::uint16_t min, std::uint16_t max);
std::optional<std::uint16_t> BoundEvalEnd(std::uint16_t v, std::uint16_t min, std::uint16_t max);

} // namespace params
