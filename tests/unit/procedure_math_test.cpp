// The sensor procedures' computations: set point cursor, width factor, slopes and their frame words, the
// calibration panel's states, the graph reset range.
#include "core/procedure_math.h"

#include "core/slope_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace procedures;

TEST(ProcedureMath, TaughtSetPointCursorStaysInsideThePixelLine) {
    // The result is held between 1 and MaxPixel. When MaxPixel is 0 the two bounds contradict each
    // other and the lower one wins, so set point 300 gives 1.
    struct Case {
        const char* name;
        std::uint16_t teach, maxPixel, expected;
    } const cases[] = {
        {"set point 0 is raised to pixel 1", 0, 2048, 1},
        {"pixel 1 stays", 1, 2048, 1},
        {"inside the line", 700, 2048, 700},
        {"MaxPixel stays", 2048, 2048, 2048},
        {"above MaxPixel is lowered to it", 2049, 2048, 2048},
        {"far above", 65535, 1024, 1024},
        {"no pixel line reported", 300, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TeachCursorX(c.teach, c.maxPixel), c.expected);
    }
}

// The result is optional: a nominal width of 0 gives a real factor of 0.0, while a measured width
// of 0 gives no value, which also avoids the division by zero.
TEST(ProcedureMath, WidthFactorIsNominalOverMeasuredAndNoneWithoutAMeasurement) {
    EXPECT_EQ(WidthFactor(2000, 1600), 1.25);
    EXPECT_EQ(WidthFactor(0, 1600), 0.0);
    EXPECT_EQ(WidthFactor(65535, 1), 65535.0);
    EXPECT_FALSE(WidthFactor(2000, 0).has_value()) << "a measured width of 0 keeps the previous factor";
}

TEST(ProcedureMath, SlopeIsMicrometresTimes1024CutAndRefusedOutsideThirtyTwoBits) {
    // A double holds 32-bit integers exactly, and dividing by 1024 changes just its exponent. The
    // two edge rows therefore hit 4294967295 and 4294967296 precisely, the last value accepted and
    // the first refused.
    const double top = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    struct Case {
        const char* name;
        double micrometres;
        std::optional<std::uint32_t> expected;
    } const cases[] = {
        {"width factor 1.25", 1.25, 1280},
        {"9.99 cut, not rounded", 9.99, 10229},
        {"2.5", 2.5, 2560},
        {"below one unit", 0.0009, 0},
        {"zero", 0.0, 0},
        {"largest that fits", top / 1024.0, std::numeric_limits<std::uint32_t>::max()},
        {"one unit too many", (top + 1.0) / 1024.0, std::nullopt},
        {"far too large", 1e12, std::nullopt},
        {"negative", -0.5, std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SlopeFromFactor(c.micrometres), c.expected);
    }
}

TEST(SlopeWords, SlopesTravelLowHalfFirstAndComeBackWhole) {
    // The second row uses four different halves, so swapping halves or slopes would show; the
    // first row alone would miss a swap of the two slopes.
    struct Case {
        const char* name;
        CalibrationSlopes slopes;
        std::uint16_t words[4];
    } const cases[] = {
        {"one micrometre each", {1024, 1024}, {1024, 0, 1024, 0}},
        {"halves kept apart", {0x12345678, 0x9ABCDEF0}, {0x5678, 0x1234, 0xDEF0, 0x9ABC}},
        {"largest", {0xFFFFFFFF, 0x00010000}, {0xFFFF, 0xFFFF, 0x0000, 0x0001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is longer than the four slope words, and the marker in word 4 catches a write
        // past them.
        std::uint16_t words[15] = {};
        words[4] = 0x7777;
        PutSlopeWords(c.slopes, words);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(words[i], c.words[i]) << "word " << i;
        EXPECT_EQ(words[4], 0x7777) << "only the four slope words are written";
        EXPECT_EQ(SlopesFromWords(words), c.slopes);
    }
}

TEST(ProcedureMath, CalibrationControlsFollowTheStepTable) {
    // Accepted is the one step that sets the fourth flag. Once saving has been tried, all four are
    // off, whether it succeeded or failed.
    struct Case {
        CalibrationStep step;
        CalibrationControls expected;
    } const cases[] = {
        {CalibrationStep::Idle, {true, false, false, false}},
        {CalibrationStep::Measuring, {true, true, true, false}},
        {CalibrationStep::Accepted, {false, false, false, true}},
        {CalibrationStep::Saved, {false, false, false, false}},
        {CalibrationStep::SaveFailed, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // A scoped enumeration has no stream output, so the trace shows the step's number.
        SCOPED_TRACE(static_cast<int>(c.step));
        EXPECT_EQ(ControlsFor(c.step), c.expected);
    }
}

TEST(ProcedureMath, GraphResetRunsToTheRangeWordOrFallsBackToMaxPixel) {
    // A range word above 1 is used as it is, even beyond MaxPixel. Words 0 and 1 fall back to
    // MaxPixel, since an axis from 1 to 1 would have no width; with nothing reported the maximum
    // is 2 for the same reason.
    struct Case {
        const char* name;
        std::uint16_t rangeWord, maxPixel;
        double maximum;
    } const cases[] = {
        {"range word 2048", 2048, 4096, 2048.0},
        {"range word above MaxPixel", 8192, 4096, 8192.0},
        {"no hardware information yet", 0, 4096, 4096.0},
        {"a one-pixel range", 1, 1024, 1024.0},
        {"neither reported", 0, 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GraphResetRange(c.rangeWord, c.maxPixel), (AxisRange{1.0, c.maximum}));
    }
}

} // namespace
