/*
 * Converts slopes between micrometres per pixel and 1024ths in 32 bits.
 */
#include "core/slope_units.h"

#include <cmath>
#include <limits>

std::optional<std::uint32_t> SlopeFromMicrometres(double micrometresPerPixel) {
    const double scaled = std::trunc(micrometresPerPixel * 1024.0);
    // Tested before the cast, which is undefined for values out of range.
    if (!std::isfinite(scaled) || scaled < 0.0 ||
        scaled > static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(scaled);
}

double SlopeToMicrometres(std::uint32_t slope) {
    return slope / 1024.0;
}
