#include "core/parameter_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using params::Beyond;
using params::FieldLimits;
using params::LimitSide;

bool IsWide(const FieldLimits& l) {
    return l.field.wide != nullptr;
}

// What the row says a value becomes beyond one of its limits.
std::uint32_t Beyond1(const LimitSide& side, std::uint32_t limit, std::uint32_t value) {
    switch (side.beyond) {
    case Beyond::Clamp:
        return limit;
    case Beyond::Reset:
        return side.replacement;
    case Beyond::Keep:
        break;
    }
    return value;
}

std::uint32_t Validated(const FieldLimits& l, std::uint32_t value, std::uint16_t maxPixel) {
    params::ParameterSet set;
    params::WriteField(set, l.field, value);
    params::Validate(set, maxPixel);
    return params::ReadField(set, l.field);
}

TEST(ParameterLimits, EveryFieldOfBothFramesHasExactlyOneRow) {
    const auto rows = params::ParameterLimits();
    ASSERT_EQ(rows.size(), 15u + 11u + 2u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(params::LimitsOf(rows[i].field), &rows[i]) << rows[i].key << " shares its field with a row";
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(std::string(rows[i].key), rows[j].key);
    }
}

// A value on a limit is kept; one beyond it becomes what the row says, exactly as the validation does it.
TEST(ParameterLimits, ValidationAgreesWithTheTableOnEveryEdge) {
    for (const std::uint16_t maxPixel : {std::uint16_t{1024}, std::uint16_t{4096}, std::uint16_t{99}}) {
        ProfileState sensor;
        sensor.maxPixel = maxPixel;
        for (const FieldLimits& l : params::ParameterLimits()) {
            const std::uint32_t top = IsWide(l) ? std::numeric_limits<std::uint32_t>::max()
                                                : std::numeric_limits<std::uint16_t>::max();
            const auto range = params::RangeOf(l, sensor);
            const std::string where = std::string(l.key) + " with MaxPixel " + std::to_string(maxPixel);
            ASSERT_LE(range.minimum, range.maximum) << where;
            ASSERT_LE(range.maximum, top) << where;

            EXPECT_EQ(Validated(l, range.maximum, maxPixel), range.maximum) << where << ", on the maximum";
            if (range.maximum < top) {
                EXPECT_EQ(Validated(l, range.maximum + 1, maxPixel),
                          Beyond1(l.high, range.maximum, range.maximum + 1))
                    << where << ", one above the maximum";
            }
            if (range.minimum > 0) {
                EXPECT_EQ(Validated(l, range.minimum, maxPixel), range.minimum)
                    << where << ", on the minimum";
                EXPECT_EQ(Validated(l, range.minimum - 1, maxPixel),
                          Beyond1(l.low, range.minimum, range.minimum - 1))
                    << where << ", one below the minimum";
            } else {
                // A zero is either kept or marks an unset field; a replaced zero is still held below the top.
                const std::uint32_t unset =
                    l.lowFirst ? std::min<std::uint32_t>(l.zeroBecomes, range.maximum) : l.zeroBecomes;
                EXPECT_EQ(Validated(l, 0, maxPixel), unset) << where << ", zero";
            }
        }
    }
}

// The limits that follow the sensor: its pixel count, and the shortest exposure its profile allows.
TEST(ParameterLimits, SensorDependentLimitsFollowTheProfile) {
    ProfileState small, large;
    small.maxPixel = 1024;
    large.maxPixel = 4096;
    large.integrationTimeMinimum = 3;
    const auto* evalEnd = params::LimitsOf(params::P0(&params::Para0::evalEnd));
    const auto* integration = params::LimitsOf(params::P1(&params::Para1::integrationTime));
    ASSERT_TRUE(evalEnd && integration);
    EXPECT_EQ(params::RangeOf(*evalEnd, small).maximum, 1024u);
    EXPECT_EQ(params::RangeOf(*evalEnd, large).maximum, 4096u);
    EXPECT_EQ(params::RangeOf(*integration, small).minimum, 0u);
    EXPECT_EQ(params::RangeOf(*integration, large).minimum, 3u);
    // The profile's exposure minimum bounds the control only: the validation keeps a shorter exposure.
    EXPECT_EQ(Validated(*integration, 1, 4096), 1u);
}

} // namespace
