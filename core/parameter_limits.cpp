/*
 * Keeps the limits of the parameter fields in one table and applies them. A limit is first
 * resolved to a number for the given sensor, then Low and High each apply one side of a row, and
 * Enforce decides which of them runs first. Validate runs Enforce over the whole table, while
 * RangeOf reads the same rows without changing a value. A new limit therefore takes effect in both
 * the validation and the control ranges.
 */
#include "core/parameter_limits.h"

#include <limits>

namespace params {

namespace {

constexpr std::uint32_t kWord = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint32_t kWide = std::numeric_limits<std::uint32_t>::max();

constexpr Limit At(std::uint32_t value) {
    return {LimitSource::Fixed, value};
}
// The 0 is a placeholder: Resolve takes the number from the profile for this source and ignores
// the value.
constexpr Limit kMaxPixel{LimitSource::MaxPixel, 0};
constexpr Limit kIntegrationMinimum{LimitSource::IntegrationTimeMinimum, 0};

constexpr LimitSide Keep(Limit limit) {
    return {limit, Beyond::Keep, 0};
}
constexpr LimitSide Clamp(Limit limit) {
    return {limit, Beyond::Clamp, 0};
}
constexpr LimitSide Reset(Limit limit, std::uint16_t replacement) {
    return {limit, Beyond::Reset, replacement};
}
// No unsigned value lies below 0, so this side changes nothing by itself. It still gives controls
// their minimum, and a row's zero replacement works regardless of it.
constexpr LimitSide kNoLow = Keep(At(0));

// Clamp and Reset differ in where a value lands: Eval-Mode 9 becomes the limit 4, but Power 1001
// falls back to 500, not to 1000.
const FieldLimits kLimits[] = {
    // Frame 0
    {"Power", P0(&Para0::power), kNoLow, Reset(At(1000), 500)},
    {"Power-Mode", P0(&Para0::powerMode), kNoLow, Reset(At(1), 0)},
    {"Polarity", P0(&Para0::polarity), kNoLow, Reset(At(1), 1)},
    {"Eval-Mode", P0(&Para0::evalMode), kNoLow, Clamp(At(4))},
    {"Eval-Begin", P0(&Para0::evalBegin), kNoLow, Reset(kMaxPixel, 1)},
    // An unset end becomes 256 first, so that a line shorter than 256 pixels still clamps it.
    {"Eval-End", P0(&Para0::evalEnd), kNoLow, Clamp(kMaxPixel), 256, true},
    {"Teach-Value", P0(&Para0::teachValue), kNoLow, Keep(At(kWord))},
    {"Upper-Tolerance", P0(&Para0::upperTolerance), kNoLow, Clamp(kMaxPixel), 1},
    {"Lower-Tolerance", P0(&Para0::lowerTolerance), kNoLow, Keep(At(kWord)), 1},
    {"Average", P0(&Para0::average), kNoLow, Clamp(At(256))},
    {"Ext.-Input-Mode", P0(&Para0::extInputMode), kNoLow, Reset(At(5), 0)},
    {"Analog-Out-Mode", P0(&Para0::analogOutMode), kNoLow, Reset(At(3), 0)},
    {"CCD-Operation-Mode", P0(&Para0::ccdOperationMode), kNoLow, Keep(At(kWord))},
    {"Hardware-Mode", P0(&Para0::hardwareMode), kNoLow, Clamp(At(3))},
    {"Video-Thd-Mode", P0(&Para0::videoThdMode), kNoLow, Reset(At(1), 0)},
    // Frame 1
    {"Video-Thd-Fix", P1(&Para1::videoThdFix), Clamp(At(10)), Clamp(At(950))},
    {"Video-Thd-Auto", P1(&Para1::videoThdAuto), Clamp(At(10)), Clamp(At(950))},
    {"RS-232-Mode", P1(&Para1::rs232Mode), kNoLow, Reset(At(4), 0)},
    {"RS-232-Baudrate", P1(&Para1::rs232Baudrate), kNoLow, Reset(At(4), 1)},
    {"Filter-Type", P1(&Para1::filterType), kNoLow, Reset(At(64), 2)},
    {"Analog-Zoom-Mode", P1(&Para1::analogZoomMode), kNoLow, Reset(At(7), 0)},
    // The sensor's profile may raise the shortest exposure its control offers; the field keeps what it holds.
    {"Integration-Time", P1(&Para1::integrationTime), Keep(kIntegrationMinimum), Clamp(At(20))},
    {"Tolerance-Mode", P1(&Para1::toleranceMode), kNoLow, Clamp(At(60))},
    {"Int.-Trigger-Mode", P1(&Para1::intTriggerMode), kNoLow, Reset(At(2), 0)},
    {"Trigger-Pixel", P1(&Para1::triggerPixel), kNoLow, Clamp(kMaxPixel)},
    {"Digital-Out-Mode", P1(&Para1::digitalOutMode), kNoLow, Keep(At(kWord))},
    {"um-Slope", Wide(&Para1::umSlope), kNoLow, Keep(At(kWide))},
    {"um-Slope-Width", Wide(&Para1::umSlopeWidth), kNoLow, Keep(At(kWide))},
};

// P0, P1 and Wide each set one pointer and leave the others null, so all three have to match;
// comparing one alone would make two fields of another kind look equal.
bool SameField(FieldRef a, FieldRef b) {
    return a.para0 == b.para0 && a.para1 == b.para1 && a.wide == b.wide;
}

// The zero check follows the limit check and applies even where the side is Keep. With zeroBecomes
// at 0 a zero simply stays zero.
std::uint32_t Low(const FieldLimits& l, std::uint32_t v, const ProfileState& profile) {
    const std::uint32_t limit = l.low.limit.Resolve(profile);
    if (v < limit && l.low.beyond != Beyond::Keep)
        v = l.low.beyond == Beyond::Clamp ? limit : l.low.replacement;
    if (v == 0)
        v = l.zeroBecomes;
    return v;
}

// A value equal to the limit is kept; only one above it is changed.
std::uint32_t High(const FieldLimits& l, std::uint32_t v, const ProfileState& profile) {
    const std::uint32_t limit = l.high.limit.Resolve(profile);
    if (v > limit && l.high.beyond != Beyond::Keep)
        v = l.high.beyond == Beyond::Clamp ? limit : l.high.replacement;
    return v;
}

} // namespace

std::uint32_t Limit::Resolve(const ProfileState& profile) const {
    switch (source) {
    case LimitSource::MaxPixel:
        return profile.maxPixel;
    case LimitSource::IntegrationTimeMinimum:
        return profile.integrationTimeMinimum;
    case LimitSource::Fixed:
        break;
    }
    return value;
}

std::span<const FieldLimits> ParameterLimits() {
    return kLimits;
}

// The pointer refers to the static table, so it stays valid and the caller must not free it.
const FieldLimits* LimitsOf(FieldRef field) {
    for (const FieldLimits& l : kLimits)
        if (SameField(l.field, field))
            return &l;
    return nullptr;
}

ControlRange RangeOf(const FieldLimits& limits, const ProfileState& profile) {
    return {limits.low.limit.Resolve(profile), limits.high.limit.Resolve(profile)};
}

// For Eval-End 0 on a line of 128 pixels, low first gives 256 and then 128; the other order would
// leave 256, beyond the line. In the other rows the zero replacement has the last word: an
// Upper-Tolerance clamped to a MaxPixel of 0 ends as 1.
std::uint32_t Enforce(const FieldLimits& limits, std::uint32_t value, const ProfileState& profile) {
    if (limits.lowFirst)
        return High(limits, Low(limits, value, profile), profile);
    return Low(limits, High(limits, value, profile), profile);
}

void Validate(ParameterSet& set, std::uint16_t maxPixel) {
    // Every rule concerns one field alone, so the table's order does not matter.
    ProfileState sensor;
    // The profile's other members keep their defaults. The exposure minimum among them has no
    // effect here, because Integration-Time's low side is Keep.
    sensor.maxPixel = maxPixel;
    for (const FieldLimits& limits : kLimits)
        WriteField(set, limits.field, Enforce(limits, ReadField(set, limits.field), sensor));
}

} // namespace params
