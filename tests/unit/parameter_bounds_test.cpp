/*
 * Pins down how typed-in parameters are pulled back into range, with cases on and just beyond each
 * limit, where the 16-bit arithmetic could wrap below zero.
 */
#include "core/parameter_bounds.h"

#include <gtest/gtest.h>

namespace {

using params::BoundEvalBegin;
using params::BoundEvalEnd;
using params::BoundLowerTolerance;
using params::BoundTeachValue;
using params::BoundUpperTolerance;

TEST(InputBounds, UpperTolerance) {
    struct {
        // Where v + teach exceeds maxPixel, the result is maxPixel - teach - 1, but at least 1. So
        // 25 at 1000 of 1024 gives 23, while 24 just reaches 1024 and stays.
        int v, teach, maxPixel, expected;
    } const cases[] = {
        {50, 1000, 1024, 23},  {24, 1000, 1024, 24}, {25, 1000, 1024, 23},
        {100, 512, 4096, 100}, {5, 1024, 1024, 1}, // set point on the last pixel: no wrap-around to 65535
        {5, 2000, 1024, 1},                        // set point beyond MaxPixel
        {5, 1023, 1024, 1},                        // MaxPixel - Teach - 1 would be 0
        {0, 1024, 1024, 0},                        // within the bound (Teach + 0 = MaxPixel): left as typed
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoundUpperTolerance(static_cast<std::uint16_t>(c.v), static_cast<std::uint16_t>(c.teach),
                                      static_cast<std::uint16_t>(c.maxPixel)),
                  c.expected)
            << c.v << " with Teach-Value " << c.teach << " and MaxPixel " << c.maxPixel;
}

TEST(InputBounds, LowerTolerance) {
    // Pairs of value and Teach-Value, then the result: a value above Teach becomes Teach - 1, at
    // least 1, so 600 at 512 gives 511.
    const std::pair<std::pair<int, int>, int> cases[] = {{{600, 512}, 511}, {{512, 512}, 512}, {{1, 0}, 1},
                                                         {{5, 1}, 1},       {{5, 0}, 1},       {{0, 0}, 0}};
    for (auto [in, expected] : cases)
        EXPECT_EQ(
            BoundLowerTolerance(static_cast<std::uint16_t>(in.first), static_cast<std::uint16_t>(in.second)),
            expected)
            << in.first << " with Teach-Value " << in.second;
}

TEST(InputBounds, TeachValue) {
    EXPECT_EQ(BoundTeachValue(0, 1024), 1);
    // Too large a value lands on MaxPixel - 1, though MaxPixel itself is accepted.
    EXPECT_EQ(BoundTeachValue(1029, 1024), 1023);
    EXPECT_EQ(BoundTeachValue(1024, 1024), 1024);
    EXPECT_EQ(BoundTeachValue(500, 1024), 500);
}

TEST(InputBounds, EvaluationWindow) {
    EXPECT_EQ(BoundEvalBegin(0, 1, 1024), 1);
    EXPECT_EQ(BoundEvalBegin(2000, 1, 1024), 1023);
    // An empty optional comes back for a value already in range, where BoundTeachValue returns the
    // value itself.
    EXPECT_EQ(BoundEvalBegin(1024, 1, 1024), std::nullopt);
    EXPECT_EQ(BoundEvalEnd(2000, 1, 1024), 1024);
    EXPECT_EQ(BoundEvalEnd(0, 1, 1024), 2);
    EXPECT_EQ(BoundEvalEnd(1000, 1, 1024), std::nullopt);
}

} // namespace
