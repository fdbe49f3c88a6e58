// What the sensor procedures compute: the taught set point's cursor, the width factor, slopes in the
// sensor's fixed point, the calibration panel's control states, the graph reset range. Plain functions
// without any user interface.
#pragma once
#include <cstdint>
#include <optional>

namespace procedures {

// The set point as the evaluation graph's cursor shows it: 0 is raised to 1, values above MaxPixel are
// lowered to MaxPixel.
std::uint16_t TeachCursorX(std::uint16_t teachValue, std::uint16_t maxPixel);

// Nominal width / measured width, or none when nothing was measured (the previous factor stays).
std::optional<double> WidthFactor(std::uint16_t nominalWidth, std::uint16_t measuredWidth);

// Micrometres per pixel in the sensor's fixed point (x 1024, fraction dropped); none when the value is
// negative, not a number, or does not fit in 32 bits.
std::optional<std::uint32_t> SlopeFromFactor(double micrometresPerPixel);

// The steps of the width calibration and what the step-1 box, ACCEPT and SAVE look like in each.
enum class CalibrationStep { Idle, Measuring, Accepted, Saved, SaveFailed };
struct CalibrationControls {
    bool boxEnabled = false;
    bool boxOn = false;
    bool acceptEnabled = false;
    bool saveEnabled = false;
    bool operator==(const CalibrationControls&) const = default;
};
CalibrationControls ControlsFor(CalibrationStep step);

// The x range of the evaluation graph after the graph reset: 1 to RangeWord, or to MaxPixel while the
// sensor has reported no usable range.
struct AxisRange {
    double minimum = 1.0;
    double maximum = 1.0;
    bool operator==(const AxisRange&) const = default;
};
AxisRange GraphResetRange(std::uint16_t rangeWord, std::uint16_t maxPixel);

} // namespace procedures
