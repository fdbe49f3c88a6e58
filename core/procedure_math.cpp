/*
 * Holds the arithmetic and state rules of the teach, calibration and graph-reset procedures as
 * functions without shared state, so each result depends on the arguments alone.
 */
#include "core/procedure_math.h"

#include "core/slope_units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace procedures {

std::uint16_t TeachCursorX(std::uint16_t teachValue, std::uint16_t maxPixel) {
    // std::clamp needs its lower bound not to exceed the upper one; with maxPixel 0 the top is
    // therefore raised to 1.
    const std::uint16_t top = std::max<std::uint16_t>(1, maxPixel);
    return std::clamp<std::uint16_t>(teachValue, 1, top);
}

std::optional<double> WidthFactor(std::uint16_t nominalWidth, std::uint16_t measuredWidth) {
    if (measuredWidth == 0)
        return std::nullopt;
    // A nominal width of 500 measured as 400 gives 1.25; the casts keep the division from dropping
    // the fraction.
    return static_cast<double>(nominalWidth) / static_cast<double>(measuredWidth);
}

std::optional<std::uint32_t> SlopeFromFactor(double micrometresPerPixel) {
    return SlopeFromMicrometres(micrometresPerPixel);
}

CalibrationControls ControlsFor(CalibrationStep step) {
    switch (step) {
    case CalibrationStep::Idle:
        return {.boxEnabled = true, .boxOn = false, .acceptEnabled = false, .saveEnabled = false};
    case CalibrationStep::Measuring:
        return {.boxEnabled = true, .boxOn = true, .acceptEnabled = true, .saveEnabled = false};
    case CalibrationStep::Accepted:
        return {.boxEnabled = false, .boxOn = false, .acceptEnabled = false, .saveEnabled = true};
    // After a save attempt, successful or not, all three controls are locked.
    case CalibrationStep::Saved:
    case CalibrationStep::SaveFailed:
        break;
    }
    return {.boxEnabled = false, .boxOn = false, .acceptEnabled = false, .saveEnabled = false};
}

AxisRange GraphResetRange(std::uint16_t rangeWord, std::uint16_t maxPixel) {
    // A range of 0 or 1 pixel would leave the axis empty or reversed.
    const std::uint16_t top = rangeWord > 1 ? rangeWord : std::max<std::uint16_t>(2, maxPixel);
    // With both arguments 0 the axis still runs from 1 to 2.
    return {1.0, static_cast<double>(top)};
}

} // namespace procedures
