// The limits of every parameter field, in one table: the validation pulls the fields back into them and the
// window gives each parameter control its range from them.
#pragma once
#include "core/parameter_set.h"
#include "core/profile.h"

#include <cstdint>
#include <span>

namespace params {

// Where a limit's number comes from: a fixed number or the identified sensor.
enum class LimitSource : std::uint8_t {
    Fixed,                  // the number given
    MaxPixel,               // the sensor's highest pixel position
    IntegrationTimeMinimum, // the shortest exposure the sensor's profile allows
};

struct Limit {
    LimitSource source = LimitSource::Fixed;
    std::uint32_t value = 0; // for Fixed
    std::uint32_t Resolve(const ProfileState& profile) const;
};

// What the validation does with a value beyond a limit.
enum class Beyond : std::uint8_t {
    Keep,  // nothing: only the field's control stops at the limit
    Clamp, // the value becomes the limit
    Reset, // the value becomes a fixed replacement
};

struct LimitSide {
    Limit limit;
    Beyond beyond = Beyond::Keep;
    std::uint16_t replacement = 0; // for Reset
};

struct FieldLimits {
    const char* key; // the field's name, as in parameter files
    FieldRef field;
    LimitSide low;
    LimitSide high;
    // A zero marks an unset field and becomes this value (0: a zero is kept). Controls still accept a zero.
    std::uint16_t zeroBecomes = 0;
    // The low side and the zero are checked before the high side (a replaced zero is then still clamped).
    bool lowFirst = false;
};

// One row per field of both frames, in frame order.
std::span<const FieldLimits> ParameterLimits();
// The row of `field`, or nullptr.
const FieldLimits* LimitsOf(FieldRef field);

// The range a control of the field offers for the sensor of `profile`.
struct ControlRange {
    std::uint32_t minimum = 0;
    std::uint32_t maximum = 0;
};
ControlRange RangeOf(const FieldLimits& limits, const ProfileState& profile);

// `value` brought back into the field's limits as the validation does it.
std::uint32_t Enforce(const FieldLimits& limits, std::uint32_t value, const ProfileState& profile);

} // namespace params
