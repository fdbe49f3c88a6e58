// What the live displays derive from a measurement: evaluation position, tolerances and limits, colours,
// the evaluation graph's bar and bands, the roll graph's zoom range and traces, the video threshold lines.
#include "core/display_math.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace display;

// An edge of 0 counts as missing, and an edge the mode does not use is not looked at: mode 0 with
// left 300 and right 0 still gives 300, while modes 2 and 3 need both edges and give 1. The centre
// is an integer mean, so (300 + 501) / 2 = 400.
TEST(DisplayMath, EvaluationPositionFollowsTheModeAndFallsBackToPixelOneWithoutAnEdge) {
    struct Case {
        const char* name;
        std::uint16_t mode, left, right;
        int expected;
    } const cases[] = {
        {"left edge", 0, 300, 500, 300},
        {"right edge", 1, 300, 500, 500},
        {"centre rounds down", 2, 300, 501, 400},
        {"centre in any other mode", 7, 300, 500, 400},
        {"missing left edge in width mode", 2, 0, 500, 1},
        {"missing right edge in centre mode", 3, 300, 0, 1},
        {"left mode ignores a missing right edge", 0, 300, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EvaluationPosition(c.mode, c.left, c.right), c.expected);
    }
}

// The reported tolerance, 33 here, takes the place of both parameters at once. Hardware modes 1
// and 3 trigger that, as does a tolerance mode above 0; hardware mode 2 behaves like 0. The
// parameters 10 and 150 differ, so swapping upper and lower would show up.
TEST(DisplayMath, ReportedToleranceReplacesBothWhenTheHousingOrATolerancModeSetsThem) {
    struct Case {
        const char* name;
        std::uint16_t hardwareMode, toleranceMode;
        int upper, lower;
    } const cases[] = {
        {"parameters in effect", 0, 0, 10, 150},  {"hardware mode 2 keeps the parameters", 2, 0, 10, 150},
        {"hardware mode 1", 1, 0, 33, 33},        {"hardware mode 3", 3, 0, 33, 33},
        {"tolerance mode above 0", 0, 2, 33, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Tolerances t = EffectiveTolerances(c.hardwareMode, c.toleranceMode, 33, 10, 150);
        EXPECT_EQ(t.upper, c.upper);
        EXPECT_EQ(t.lower, c.lower);
    }
}

// The work is split in two steps: ToleranceLimits does plain signed arithmetic (100 - 150 = -50),
// and ClampLimits then pulls the result into 1 to MaxPixel - 1. LimitColour must get the clamped
// pair: against the raw limits 15 and -40 a value of 0 would count as inside, but against 15 and 1
// it is red.
TEST(DisplayMath, LimitsAreClampedToThePixelLineForTheColourTest) {
    struct Case {
        const char* name;
        std::uint16_t teach;
        Tolerances tol;
        std::uint16_t meas;
        Limits limits, clamped;
        // Both limits belong to the inside, so 110 against an upper limit of 110 is green and 111
        // is red.
        std::uint32_t colour;
    } const cases[] = {
        {"lower limit below 1 is raised to 1 and 50 is inside",
         100,
         {10, 150},
         50,
         {110, -50},
         {110, 1},
         kDarkGreen},
        {"above the upper limit", 100, {10, 150}, 111, {110, -50}, {110, 1}, kRed},
        {"on the upper limit is inside", 100, {10, 150}, 110, {110, -50}, {110, 1}, kDarkGreen},
        {"below the lower limit", 500, {20, 20}, 479, {520, 480}, {520, 480}, kRed},
        {"upper limit lowered to MaxPixel - 1", 1000, {100, 100}, 1023, {1100, 900}, {1023, 900}, kDarkGreen},
        {"beyond the pixel line is outside", 1000, {100, 100}, 1024, {1100, 900}, {1023, 900}, kRed},
        {"zero value under a lower limit of 1", 10, {5, 50}, 0, {15, -40}, {15, 1}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Limits l = ToleranceLimits(c.teach, c.tol);
        EXPECT_EQ(l.upper, c.limits.upper);
        EXPECT_EQ(l.lower, c.limits.lower);
        // The second argument is MaxPixel, which is itself outside the permitted range: with 1024
        // the upper limit becomes 1023, which is why a value of 1024 is red in the table.
        const Limits k = ClampLimits(l, 1024);
        EXPECT_EQ(k.upper, c.clamped.upper);
        EXPECT_EQ(k.lower, c.clamped.lower);
        EXPECT_EQ(LimitColour(c.meas, k), c.colour);
    }
}

// Only mode 2 takes the width slope; its neighbours 1 and 3 stay on the normal one. A slope of
// 1024 means a factor of 1, and the result is divided by 1000: 10 x 3072 / 1024 / 1000 = 0.03.
TEST(DisplayMath, ToleranceLengthUsesTheWidthSlopeInWidthModeOnly) {
    struct Case {
        std::uint16_t evalMode;
        std::uint32_t slope;
        std::uint32_t widthSlope;
        int tolerance;
        double mm;
    };
    // The two slopes differ in each row, so picking the wrong one changes the result. The row with
    // 0xFFFFFFFF fails if the slope is handled as a signed 32-bit number, which would make the
    // length negative.
    const Case cases[] = {
        {0, 1024, 3072, 10, 0.01},  {1, 1024, 3072, 10, 0.01},
        {2, 1024, 3072, 10, 0.03},  {3, 1024, 3072, 10, 0.01},
        {4, 1024, 3072, 10, 0.01},  {2, 10240, 1024, 100, 0.1},
        {1, 10240, 1024, 100, 1.0}, {2, 1024, 0xFFFFFFFFu, 1, 4194.303999023438},
        {2, 1024, 3072, 0, 0.0},
    };
    for (const Case& c : cases) {
        params::ParameterSet set;
        set.para0.evalMode = c.evalMode;
        set.para1.umSlope = c.slope;
        set.para1.umSlopeWidth = c.widthSlope;
        EXPECT_DOUBLE_EQ(ToleranceLength(set, c.tolerance), c.mm)
            << "mode " << c.evalMode << ", slopes " << c.slope << "/" << c.widthSlope;
    }
}

// Code 4 divides the count by 10000 and the other codes in the table by 1000, so 123456 becomes
// 12.3456 or 123.456. Codes 3 and 5 are there to show that 4 is matched exactly and is not the
// start of a range.
TEST(DisplayMath, LengthsUseTheFinerScaleForCode4) {
    struct Case {
        std::uint16_t code;
        double expected;
    } const cases[] = {{4, 12.3456}, {0, 123.456}, {1, 123.456}, {3, 123.456}, {5, 123.456}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_DOUBLE_EQ(LengthValue(123456, c.code), c.expected);
    }
    EXPECT_DOUBLE_EQ(LengthValue(0xFFFFFFFFu, 0), 4294967.295) << "the whole 32-bit count";
}

// Modes 0 to 2 pick one of the three values passed in. Mode 3 gives the second minus the third,
// 900 - 950 = -50, so the result has to stay signed. Modes beyond 3 fall back to the first value,
// 700.
TEST(DisplayMath, AnalogOutputDisplayShowsTheValueTheOutputFollows) {
    struct Case {
        std::uint16_t mode;
        int expected;
    } const cases[] = {{0, 700}, {1, 900}, {2, 950}, {3, -50}, {4, 700}, {65535, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(AnalogOutputValue(c.mode, 700, 900, 950), c.expected);
    }
}

// The state is compared as a whole number and not tested bit by bit: 0xFFFF has both low bits set
// and still lights no lamp.
TEST(DisplayMath, OutputStateLightsTheLampsAndAnyOtherValueLightsNone) {
    struct Case {
        std::uint16_t state;
        bool first, second;
    } const cases[] = {{0, false, false}, {1, true, false},  {2, false, true},
                       {3, true, true},   {4, false, false}, {0xFFFF, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const Lamps l = OutputLamps(c.state);
        EXPECT_EQ(l.first, c.first);
        EXPECT_EQ(l.second, c.second);
    }
    // The comparison is strict: a pixel equal to the threshold of 100 gets the colour for below.
    EXPECT_EQ(TriggerPixelColour(101, 100), kTriggerAbove);
    EXPECT_EQ(TriggerPixelColour(100, 100), kTriggerBelow);
    EXPECT_EQ(TriggerPixelColour(0, 100), kTriggerBelow);
}

// The position is limited by the window as well as by the pixel line, whichever is tighter: 3000
// in a window of 1 to 4096 on a line of 2048 ends at 2048. Unlike the tolerance limits, the cursor
// may stand on MaxPixel itself. The lower end is at least 1, even when the window starts at 0.
TEST(DisplayMath, EvaluationCursorStaysInTheWindowAndOnThePixelLine) {
    struct Case {
        const char* name;
        int position;
        std::uint16_t windowMin, windowMax, maxPixel;
        int expected;
    } const cases[] = {
        {"inside", 500, 1, 1024, 1024, 500},
        {"missing edge sits at the left end", 1, 1, 1024, 1024, 1},
        {"missing edge sits at a higher window start", 1, 50, 1024, 1024, 50},
        {"beyond the window end", 1100, 1, 1024, 2048, 1024},
        {"window reaching past the pixel line", 3000, 1, 4096, 2048, 2048},
        {"window starting at 0 still raises to 1", 0, 0, 1024, 1024, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LimitEvaluationCursor(c.position, c.windowMin, c.windowMax, c.maxPixel), c.expected);
    }
}

// With one edge, the comparison of the two sides decides where the shadow lies: A below B runs
// from the edge at 300 to the window end at 1000, anything else from pixel 1 to 300. From two
// edges on the sides are ignored and the bar spans left edge to right edge.
TEST(DisplayMath, ShadowBarLiesOnTheSideTheEdgeSidesChoose) {
    struct Case {
        const char* name;
        std::uint16_t edges, sideA, sideB;
        bool drawn;
        Span bar;
    } const cases[] = {
        {"no edge, no bar", 0, 5, 7, false, {}},
        {"one edge, side A below B: edge to window end", 1, 5, 7, true, {300, 1000}},
        {"one edge, side A above B: pixel 1 to edge", 1, 7, 5, true, {1, 300}},
        {"one edge, equal sides: pixel 1 to edge", 1, 6, 6, true, {1, 300}},
        {"two edges: edge to edge", 2, 0, 0, true, {300, 500}},
        {"more edges: first to second", 5, 0, 0, true, {300, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementValues m;
        m.leftEdge = 300;
        m.rightEdge = 500;
        m.edgeCount = c.edges;
        m.edgeSideA = c.sideA;
        m.edgeSideB = c.sideB;
        // The bar is compared only when the function reports that it drew one; without an edge the
        // content of the output is left open, and callers have to go by the return value.
        Span bar{-1, -1};
        EXPECT_EQ(ShadowBar(m, 1000, &bar), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(bar, c.bar);
        }
    }
}

// In width mode the set point is a width, so the expected edges lie half of it to each side: 1000
// - 200 = 800 and 1000 + 200 = 1200. The upper tolerance, halved, points outwards and the lower
// one inwards, because a larger width moves the edges apart. With 21 and 31 that gives 800 - 10 to
// 800 + 15 on the left and its mirror image on the right.
TEST(DisplayMath, ToleranceBandsAroundTheSetPointOrAtBothEdgesInWidthMode) {
    struct Case {
        const char* name;
        std::uint16_t evalMode, edges;
        int position;
        // In the other modes the set point is a position: 500 - 150 = 350 to 500 + 10 = 510.
        // Neither the cursor at 700 nor a missing edge has an influence there.
        std::uint16_t teach;
        Tolerances tol;
        std::vector<Span> bands;
    } const cases[] = {
        {"width mode, two edges", 2, 2, 1000, 400, {20, 20}, {{790, 810}, {1190, 1210}}},
        {"width mode, halves rounded down", 2, 1, 1000, 401, {21, 31}, {{790, 815}, {1185, 1210}}},
        {"width mode without an edge draws nothing", 2, 0, 1000, 400, {20, 20}, {}},
        {"position mode: set point minus lower to plus upper", 1, 0, 700, 500, {10, 150}, {{350, 510}}},
        {"centre mode", 3, 2, 700, 500, {40, 40}, {{460, 540}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bands b = ToleranceBands(c.evalMode, c.edges, c.position, c.teach, c.tol);
        // This has to stop the test on a mismatch, since the loop below uses the returned count to
        // index the expected bands and would otherwise read past their end.
        ASSERT_EQ(b.count, static_cast<int>(c.bands.size()));
        for (int i = 0; i < b.count; ++i)
            EXPECT_EQ(b.band[i], c.bands[static_cast<std::size_t>(i)]) << "band " << i;
    }
}

// Around the set point the range keeps 40 pixels for a tolerance of 10 and 80 for an upper
// tolerance of 40. A value beyond that pushes its side out with a margin of its own: 1100 + 60 =
// 1160 in the narrow case, 1081 + 100 = 1181 in the wide one. A value exactly on the end, 1080,
// moves nothing.
TEST(DisplayMath, ZoomRangeKeepsTheSetPointAndTheMeasuredValueInSight) {
    struct Case {
        const char* name;
        std::uint16_t teach;
        Tolerances tol;
        std::uint16_t meas;
        ZoomRange expected;
        // Rows that leave this out run with a line of 4096 pixels. The shorter line of 1024 brings
        // the upper end into play: 1000 + 40 = 1040 is lowered to 1023. For a set point of 1100
        // the bottom of 1060 would lie above that top, and the range becomes the whole line, 1 to
        // 1023.
        std::uint16_t maxPixel = 4096;
    } const cases[] = {
        {"narrow tolerances, value above the top", 1000, {10, 10}, 1100, {960, 1160}},
        {"narrow tolerances, value inside", 1000, {10, 10}, 1000, {960, 1040}},
        {"upper tolerance 40, value at set point + 80", 1000, {40, 10}, 1080, {960, 1080}},
        {"upper tolerance 40, value below set point + 80", 1000, {40, 10}, 900, {900 - 60, 1080}},
        {"upper tolerance 40, value above set point + 80", 1000, {40, 10}, 1081, {960, 1181}},
        {"wide lower tolerance, value below", 1000, {10, 50}, 850, {750, 1040}},
        {"bottom raised to 1", 30, {10, 10}, 0, {1, 70}},
        {"top lowered to MaxPixel - 1", 1000, {10, 10}, 1020, {960, 1023}, 1024},
        {"set point above MaxPixel: the whole line", 2000, {10, 10}, 0, {1, 1023}, 1024},
        {"set point and value just beyond the line", 1100, {10, 10}, 1100, {1, 1023}, 1024},
        {"wide tolerances beyond the line", 5000, {300, 300}, 5000, {1, 4095}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomRange z = RollZoomRange(c.teach, c.tol, c.meas, c.maxPixel);
        EXPECT_EQ(z.bottom, c.expected.bottom);
        EXPECT_EQ(z.top, c.expected.top);
    }
}

// A held minimum that no measurement has touched stands at MaxPixel - 1, here 1023. Mode 2 turns
// it into 1, whereas mode 3 passes it on unchanged, so the two modes must not share that step.
// Unknown modes give the constants 1023 and 1.
TEST(DisplayMath, RollTracesFiveAndSixFollowTheAnalogOutputMode) {
    struct Case {
        const char* name;
        std::uint16_t mode, heldMin;
        ExtraTraces expected;
    } const cases[] = {
        {"mode 0: value twice", 0, 200, {500, 500}},
        {"mode 1: maximum on trace 6", 1, 200, {500, 900}},
        {"mode 2: minimum on trace 5", 2, 200, {200, 500}},
        {"mode 2: untouched minimum shows as 1", 2, 1023, {1, 500}},
        {"mode 3: both extremes", 3, 200, {200, 900}},
        {"mode 3: untouched minimum shows as it is", 3, 1023, {1023, 900}},
        {"other mode: the pixel line's ends", 4, 200, {1023, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RollExtraTraces(c.mode, 500, 900, c.heldMin, 1024), c.expected);
    }
}

// One push more than the history holds forces exactly one sample out. Trace k carries k + 1 times
// the sample number, so a shift by anything other than six values shows up at once. These are
// small whole numbers, exact in a double, and can be compared for equality.
TEST(DisplayMath, RollHistoryDropsTheOldestSampleAndAppendsTheNewest) {
    std::array<double, kRollValues> history{};
    for (int s = 1; s <= 101; ++s) {
        const double sample[kRollTraces] = {1.0 * s, 2.0 * s, 3.0 * s, 4.0 * s, 5.0 * s, 6.0 * s};
        PushRollSample(history.data(), sample);
    }
    // Samples 2..101 remain, oldest first, value k of sample s at 6s + k.
    for (int s = 0; s < kRollSamples; ++s)
        for (int k = 0; k < kRollTraces; ++k)
            ASSERT_EQ(history[static_cast<std::size_t>(6 * s + k)], (k + 1.0) * (s + 2)) << s << "," << k;

    // New samples enter at the end, so a single push into an empty history leaves zeros in front
    // and fills only the last six values.
    std::array<double, kRollValues> fresh{};
    const double one[kRollTraces] = {1, 2, 3, 4, 5, 6};
    PushRollSample(fresh.data(), one);
    EXPECT_EQ(fresh[0], 0.0) << "the first samples of a run after start-up are zeros";
    EXPECT_EQ(fresh[kRollValues - 6], 1.0);
    EXPECT_EQ(fresh[kRollValues - 1], 6.0);
}

// Each word holds 100 plus its index, so a field read from the wrong word reveals which one it
// came from. Words 3 and 4 are overwritten because together they form one 32-bit length.
TEST(DisplayMath, RunWordsBecomeTheMeasurementAndWordFiveTheSetPoint) {
    std::uint16_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = static_cast<std::uint16_t>(100 + i);
    // The low word comes first: 1 x 65536 + 16 = 65552.
    words[3] = 16;
    words[4] = 1;
    std::uint16_t teach = 0;
    const MeasurementValues m = DecodeRunWords(words, &teach);
    EXPECT_EQ(m.leftEdge, 100);
    EXPECT_EQ(m.rightEdge, 101);
    EXPECT_EQ(m.measValue, 102);
    EXPECT_EQ(m.measLength, 65536u + 16u);
    EXPECT_EQ(teach, 105);
    // The order of this list is the order of words 6 to 15 in the run reply; a field moved in the
    // decoder has to move here too.
    const std::uint16_t rest[] = {m.reportedTolerance, m.edgeCount,        m.edgeSideA,   m.edgeSideB,
                                  m.powerLevel,        m.heldMaximum,      m.heldMinimum, m.outputState,
                                  m.spareWord,         m.triggerPixelCount};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rest[i], 106 + i) << "word " << 6 + i;
    // The high word has to be widened to an unsigned 32-bit type before it is shifted, otherwise
    // 0xFFFF would run into the sign bit.
    words[3] = 0xFFFF;
    words[4] = 0xFFFF;
    EXPECT_EQ(DecodeRunWords(words, &teach).measLength, 0xFFFFFFFFu) << "no overflow at the top";
}

// A parameter set whose own tolerances are in effect (no housing keys, no tolerance mode).
params::ParameterSet OwnTolerances(std::uint16_t teach, std::uint16_t upper, std::uint16_t lower) {
    params::ParameterSet set;
    set.para0.teachValue = teach;
    // Modes 1 and 3 would let the reported tolerance replace the two values set below.
    set.para0.hardwareMode = 0;
    set.para0.upperTolerance = upper;
    set.para0.lowerTolerance = lower;
    return set;
}

// With the left edge at 0 the evaluation position falls back to 1, and the window start then
// decides: 1 stays 1, but a start of 64 lifts the cursor to 64.
TEST(DisplayMath, MeasurementViewPutsTheCursorAtTheWindowStartWhenTheLeftEdgeIsMissing) {
    params::ParameterSet set = OwnTolerances(400, 20, 20);
    set.para0.evalMode = 2;
    ProfileState profile;
    profile.maxPixel = 2048;
    profile.evalWindowMin = 1;
    profile.evalWindowMax = 2048;
    MeasurementValues m;
    m.leftEdge = 0;
    m.rightEdge = 900;
    m.edgeCount = 1;
    EXPECT_EQ(DeriveMeasurementView(m, set, profile).cursor, 1);
    profile.evalWindowMin = 64;
    const MeasurementView v = DeriveMeasurementView(m, set, profile);
    EXPECT_EQ(v.cursor, 64);
    ASSERT_EQ(v.bands.count, 2) << "the bands follow the cursor";
    // Half the set point is 200 and half the tolerance 10, so the band runs from -146 to -126.
    // Bands are not clamped to the pixel line, and drawing code has to cope with negative
    // positions.
    EXPECT_EQ(v.bands.band[0], (Span{64 - 200 - 10, 64 - 200 + 10}));
}

// The order of the six traces is fixed: upper limit, lower limit, set point, value, then the two
// that depend on the analog output mode. The lower limit arrives already clamped, 100 - 150 = -50
// raised to 1, and mode 1 puts the value 50 on trace 5 and the held maximum 77 on trace 6.
TEST(DisplayMath, MeasurementViewRollSampleHoldsClampedLimitsSetPointValueAndExtraTraces) {
    params::ParameterSet set = OwnTolerances(100, 10, 150);
    set.para0.analogOutMode = 1;
    ProfileState profile;
    profile.maxPixel = 1024;
    MeasurementValues m;
    m.measValue = 50;
    m.heldMaximum = 77;
    const MeasurementView v = DeriveMeasurementView(m, set, profile);
    const double expected[kRollTraces] = {110, 1, 100, 50, 50, 77};
    for (int k = 0; k < kRollTraces; ++k)
        EXPECT_EQ(v.rollSample[k], expected[k]) << "trace " << k + 1;
    EXPECT_EQ(v.limitColour, kDarkGreen);
}

// The block number in the text is the start pixel divided by 64. A start between two blocks, such
// as 32, or one past block 8, such as 576, shows an x.
TEST(DisplayMath, VideoBlocksAndTheirWaitingTexts) {
    EXPECT_EQ(VideoBlockCount(256), 4);
    EXPECT_EQ(VideoBlockCount(512), 8);
    struct Case {
        std::uint16_t start;
        const char* text;
    } const cases[] = {
        {0, "Waiting for Data[64] Block 0 ..."},   {64, "Waiting for Data[64] Block 1 ..."},
        {448, "Waiting for Data[64] Block 7 ..."}, {512, "Waiting for Data[64] Block 8 ..."},
        {576, "Waiting for Data[64] Block x ..."}, {32, "Waiting for Data[64] Block x ..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockWaitingText(c.start), c.text) << c.start;

    // Bytes 1 to 128 make each word distinct and show the high byte coming first: the last two,
    // 127 and 128, become 0x7F80.
    std::uint8_t bytes[kVideoBlockBytes];
    for (int i = 0; i < kVideoBlockBytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    std::uint16_t words[kVideoBlockWords + 1] = {};
    // One extra word behind the block acts as a guard against writing too far.
    words[kVideoBlockWords] = 0xBEEF;
    StoreBlockWords(bytes, words);
    EXPECT_EQ(words[0], 0x0102);
    EXPECT_EQ(words[63], 0x7F80);
    EXPECT_EQ(words[64], 0xBEEF) << "nothing beyond the block";
}

TEST(DisplayMath, ThresholdLinesFixedPreviewAndRaw) {
    // FIXED: VideoFullScale 256 at 50 lies at 128 over the first VideoPointCount points.
    std::array<std::uint16_t, 1024> line{};
    // A non-zero filler makes untouched entries distinguishable from entries written as 0.
    line.fill(7);
    params::FillThresholdLine(line.data(), 256, 256, 50);
    EXPECT_EQ(line[0], 128);
    EXPECT_EQ(line[255], 128);
    EXPECT_EQ(line[256], 7);

    // AUTO preview: a profile value of 301 at 50 gives 150.
    std::array<std::uint16_t, 1024> profile{};
    profile[10] = 301;
    // 65535 x 50 = 3276750 does not fit in 16 bits, so the product needs a wider type before the
    // division by 100 gives 32767.
    profile[11] = 65535;
    std::array<std::uint16_t, 1024> preview{};
    preview.fill(9);
    FillThresholdPreview(preview.data(), profile.data(), 512, 50, 65535);
    EXPECT_EQ(preview[10], 150);
    EXPECT_EQ(preview[11], 32767) << "no 16-bit overflow in the product";
    EXPECT_EQ(preview[0], 0);
    EXPECT_EQ(preview[512], 9);

    // RAW: the first 256 entries of both lines, whatever the point count; 256 x 30 / 100 = 76.
    line.fill(5);
    preview.fill(5);
    // The first percentage belongs to the line and the second to the preview: 256 x 40 / 100 = 102
    // and 256 x 30 / 100 = 76, both rounded down.
    FillRawLines(line.data(), preview.data(), 256, 40, 30);
    EXPECT_EQ(preview[0], 76);
    EXPECT_EQ(preview[255], 76);
    EXPECT_EQ(line[255], 102);
    EXPECT_EQ(preview[256], 5) << "entries beyond 256 keep their values";
    EXPECT_EQ(line[511], 5);
}

// The last argument of FillThresholdPreview caps the result. A profile value of 200 reaches the
// cap of 256 exactly at 128 percent; 129 would give 258 and is held at 256. RAW has the same cap
// but works from 256 instead of the profile, so it is reached at 100.
TEST(DisplayMath, AutoPreviewStaysOnTheGraphAboveOneHundredPercent) {
    std::array<std::uint16_t, 1024> profile{};
    profile.fill(200);
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {{50, 100},  {100, 200}, {101, 202},
                                                             {128, 256}, {129, 256}, {950, 256}};
    for (auto [t, shown] : cases) {
        std::array<std::uint16_t, 1024> preview{};
        FillThresholdPreview(preview.data(), profile.data(), 256, t, 256);
        EXPECT_EQ(preview[0], shown) << "slider " << t;
        EXPECT_EQ(preview[255], shown) << "slider " << t;

        std::array<std::uint16_t, 1024> line{};
        FillRawLines(line.data(), preview.data(), 256, 40, t);
        EXPECT_EQ(preview[0], std::min(256 * t / 100, 256)) << "RAW, slider " << t;
    }
}

// The FIXED line over the slider's whole range lies inside the video graph's y axis; below full scale the
// axis keeps the full scale.
TEST(DisplayMath, VideoAxisMakesRoomForTheFixedLineOverTheSlidersRange) {
    // At 99 percent the line lies at 255 x 99 / 100 = 252, still below an axis top of 255. At 100
    // it would lie on the top itself, so the axis has to grow. The largest row, 4095 x 950 / 100 =
    // 38902, still fits in a 16-bit point.
    const struct {
        std::uint16_t fullScale;
        std::uint16_t slider;
        double top; // 0: more than the line, not fixed here
    } cases[] = {{255, 10, 255.0}, {255, 50, 255.0}, {255, 99, 255.0}, {255, 100, 0.0},
                 {255, 503, 0.0},  {255, 950, 0.0},  {4095, 950, 0.0}, {256, 101, 0.0}};
    for (const auto& c : cases) {
        std::array<std::uint16_t, 1024> line{};
        params::FillThresholdLine(line.data(), 256, c.fullScale, c.slider);
        const double top = VideoAxisTop(c.fullScale, line.data(), 256);
        SCOPED_TRACE(testing::Message() << "full scale " << c.fullScale << ", slider " << c.slider);
        // Without this check a line that was not filled would satisfy the comparison with the axis
        // top.
        EXPECT_GT(line[0], 1);
        EXPECT_LT(line[0], top) << "the line lies below the axis top";
        if (c.top > 0.0) {
            EXPECT_EQ(top, c.top);
        }
    }
    // C++ has no arrays of length zero, so one element supplies a valid pointer while the count of
    // 0 says that nothing may be read.
    const std::uint16_t none[1] = {0};
    EXPECT_EQ(VideoAxisTop(255, none, 0), 255.0) << "no points";
}

} // namespace
