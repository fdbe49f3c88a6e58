#include "core/parameter_bounds.h"

#include <algorithm>

namespace params {

std::uint16_t BoundUpperTolerance(std::uint16_t v, std::uint16_t teach, std::uint16_t maxPixel) {
    if (teach + v <= maxPixel)
        return v;
    // A set point at or beyond the last pixel leaves no room above it: keep the smallest valid tolerance
    // instead of wrapping around to 65535.
    return maxPixel > teach + 1 ? static_cast<std::uint16_t>(maxPixel - teach - 1) : std::uint16_t{1};
}

std::uint16_t BoundLowerTolerance(std::uint16_t v, std::uint16_t teach) {
    if (v <= teach)
        return v;
    return teach > 1 ? static_cast<std::uint16_t>(teach - 1) : std::uint16_t{1}; // never wraps below zero
}

std::uint16_t BoundTeachValue(std::uint16_t v, std::uint16_t maxPixel) {
    if (v > maxPixel)
        v = static_cast<std::uint16_t>(maxPixel - 1);
    return std::max<std::uint16_t>(v, 1);
}

std::optional<std::uint16_t> BoundEvalBegin(std::uint16_t v, std::uint16_t min, std::uint16_t max) {
    if (v < min)
        return min;
    if (v > max)
        return static_cast<std::uint16_t>(max - 1);
    return std::nullopt;
}

std::optional<std::uint16_t> BoundEvalEnd(std::uint16_t v, std::uint16_t min, std::uint16_t max) {
    if (v > max)
        return max;
    if (v < min)
        return static_cast<std::uint16_t>(min + 1);
    return std::nullopt;
}

} // namespace params
