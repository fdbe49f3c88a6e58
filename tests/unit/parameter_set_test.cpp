/*
 * Checks the in-memory rules of a parameter set: how validation corrects single fields, how the
 * set is packed into two frames of 15 words and unpacked again, and how the fixed threshold level
 * is computed. The validation cases are table rows that set one field of a default set, validate
 * the whole set and read that field back. The frame tests work on default or specially chosen
 * values whose word positions can be told apart. Validation and packing are separate steps, and
 * unpacking stores words without correcting them.
 */
#include "core/parameter_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using params::ParameterSet;

// Setter and getter are stored as functions, so one test body serves fields of both parameter
// groups. The pixel count matters to rules that depend on the line length; 4096 stays out of the
// way of the others.
struct RuleCase {
    const char* name;
    std::function<void(ParameterSet&)> set;
    std::function<std::uint32_t(const ParameterSet&)> get;
    std::uint32_t expected;
    std::uint16_t maxPixel = 4096;
};
// GoogleTest finds this overload by argument-dependent lookup. Without it, a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class Validation : public testing::TestWithParam<RuleCase> {};

// The other fields keep their defaults, which validation leaves alone, so the result shows the
// rule of the one field that was set.
TEST_P(Validation, PullsTheFieldBackAsItsRuleSays) {
    const RuleCase& c = GetParam();
    ParameterSet s;
    c.set(s);
    params::Validate(s, c.maxPixel);
    EXPECT_EQ(c.get(s), c.expected);
}

// Builds setter and getter from a single accessor, so both are sure to address the same field. The
// accessor takes a mutable set, hence the const_cast in the getter, which only reads through it.
RuleCase Rule(const char* name, std::uint16_t& (*ref)(ParameterSet&), std::uint16_t in, std::uint16_t out,
              std::uint16_t maxPixel = 4096) {
    return RuleCase{name, [ref, in](ParameterSet& s) { ref(s) = in; },
                    [ref](const ParameterSet& s) { return ref(const_cast<ParameterSet&>(s)); }, out,
                    maxPixel};
}

using Ref = std::uint16_t& (*)(ParameterSet&);
// Lambdas without captures convert to plain function pointers, the form Rule takes. Returning a
// reference lets the same accessor write the input and read the result.
Ref power = [](ParameterSet& s) -> std::uint16_t& { return s.para0.power; };
Ref powerMode = [](ParameterSet& s) -> std::uint16_t& { return s.para0.powerMode; };
Ref analogOut = [](ParameterSet& s) -> std::uint16_t& { return s.para0.analogOutMode; };
Ref polarity = [](ParameterSet& s) -> std::uint16_t& { return s.para0.polarity; };
Ref evalMode = [](ParameterSet& s) -> std::uint16_t& { return s.para0.evalMode; };
Ref upperTol = [](ParameterSet& s) -> std::uint16_t& { return s.para0.upperTolerance; };
Ref lowerTol = [](ParameterSet& s) -> std::uint16_t& { return s.para0.lowerTolerance; };
Ref vthdMode = [](ParameterSet& s) -> std::uint16_t& { return s.para0.videoThdMode; };
Ref evalBegin = [](ParameterSet& s) -> std::uint16_t& { return s.para0.evalBegin; };
Ref evalEnd = [](ParameterSet& s) -> std::uint16_t& { return s.para0.evalEnd; };
Ref extInput = [](ParameterSet& s) -> std::uint16_t& { return s.para0.extInputMode; };
Ref hardware = [](ParameterSet& s) -> std::uint16_t& { return s.para0.hardwareMode; };
Ref average = [](ParameterSet& s) -> std::uint16_t& { return s.para0.average; };
Ref zoom = [](ParameterSet& s) -> std::uint16_t& { return s.para1.analogZoomMode; };
Ref rsMode = [](ParameterSet& s) -> std::uint16_t& { return s.para1.rs232Mode; };
Ref rsBaud = [](ParameterSet& s) -> std::uint16_t& { return s.para1.rs232Baudrate; };
Ref filter = [](ParameterSet& s) -> std::uint16_t& { return s.para1.filterType; };
Ref integration = [](ParameterSet& s) -> std::uint16_t& { return s.para1.integrationTime; };
Ref thdFix = [](ParameterSet& s) -> std::uint16_t& { return s.para1.videoThdFix; };
Ref thdAuto = [](ParameterSet& s) -> std::uint16_t& { return s.para1.videoThdAuto; };
Ref tolMode = [](ParameterSet& s) -> std::uint16_t& { return s.para1.toleranceMode; };
Ref intTrig = [](ParameterSet& s) -> std::uint16_t& { return s.para1.intTriggerMode; };
Ref trigPix = [](ParameterSet& s) -> std::uint16_t& { return s.para1.triggerPixel; };
Ref teach = [](ParameterSet& s) -> std::uint16_t& { return s.para0.teachValue; };
Ref digitalOut = [](ParameterSet& s) -> std::uint16_t& { return s.para1.digitalOutMode; };

// Values beyond a limit are treated in different ways. Some are clamped, such as average 4464 to
// 256; others fall back to a set value, such as power 1001 to 500 or an evaluation begin of 1025
// on a 1024-pixel line to 1. An evaluation end of 0 becomes 256 and is then held to the line, so
// it ends as 99 when MaxPixel is 99. Pairs such as 1000 and 1001 fix the exact edge, and the last
// rows show fields without a rule keeping 65535.
INSTANTIATE_TEST_SUITE_P(
    Rules, Validation,
    testing::Values(Rule("powerAbove1000Resets", power, 1001, 500), Rule("power1000Stays", power, 1000, 1000),
                    Rule("powerModeAbove1IsOff", powerMode, 2, 0),
                    Rule("analogOutAbove3IsOff", analogOut, 4, 0), Rule("analogOut3Stays", analogOut, 3, 3),
                    Rule("polarityAbove1Is1", polarity, 7, 1), Rule("evalMode7Is4", evalMode, 7, 4),
                    Rule("evalMode4Stays", evalMode, 4, 4),
                    Rule("upperTolClampsToMaxPixel", upperTol, 5000, 1024, 1024),
                    Rule("upperTolZeroIsOne", upperTol, 0, 1), Rule("lowerTolZeroIsOne", lowerTol, 0, 1),
                    Rule("lowerTolHasNoUpperBound", lowerTol, 60000, 60000, 1024),
                    Rule("videoThdModeAbove1IsFixed", vthdMode, 2, 0),
                    Rule("evalBeginAboveMaxPixelIs1", evalBegin, 1025, 1, 1024),
                    Rule("evalBeginAtMaxPixelStays", evalBegin, 1024, 1024, 1024),
                    Rule("evalEndAboveMaxPixelClamps", evalEnd, 2000, 1024, 1024),
                    Rule("evalEndZeroIs256", evalEnd, 0, 256, 1024),
                    Rule("evalEndZeroOnAShortLineStaysOnIt", evalEnd, 0, 99, 99),
                    Rule("extInputAbove5IsOff", extInput, 6, 0), Rule("hardwareAbove3Is3", hardware, 9, 3),
                    Rule("averageAbove256Is256", average, 4464, 256), Rule("zoomAbove7IsOff", zoom, 8, 0),
                    Rule("rs232ModeAbove4IsOff", rsMode, 5, 0), Rule("rs232BaudAbove4Is1", rsBaud, 5, 1),
                    Rule("filter65Is2", filter, 65, 2), Rule("filter64Stays", filter, 64, 64),
                    Rule("integrationAbove20Is20", integration, 21, 20), Rule("thdFix5Is10", thdFix, 5, 10),
                    Rule("thdFix1000Is950", thdFix, 1000, 950), Rule("thdAuto0Is10", thdAuto, 0, 10),
                    Rule("thdAuto951Is950", thdAuto, 951, 950),
                    Rule("toleranceModeAbove60Is60", tolMode, 61, 60),
                    Rule("intTriggerAbove2IsOff", intTrig, 3, 0),
                    Rule("triggerPixelClampsToMaxPixel", trigPix, 3000, 2048, 2048),
                    Rule("teachValueHasNoRule", teach, 65535, 65535, 1024),
                    Rule("digitalOutHasNoRule", digitalOut, 65535, 65535)),
    [](const testing::TestParamInfo<RuleCase>& tested) { return std::string(tested.param.name); });

TEST(Validation, UpperToleranceClampThenZeroRuleInOrder) {
    // With MaxPixel 0 the clamp gives 0, which the second half of the rule lifts to 1.
    ParameterSet s;
    // The start value must not be 0: with the steps reversed, 5 would pass the zero rule and the
    // clamp would then leave 0.
    s.para0.upperTolerance = 5;
    params::Validate(s, 0);
    EXPECT_EQ(s.para0.upperTolerance, 1);
}

// A default outside its own limits would change as soon as a fresh set is validated. Changing a
// default or a limit therefore has to keep the two in agreement.
TEST(Validation, DefaultsAreAlreadyValid) {
    ParameterSet s;
    const ParameterSet before = s;
    params::Validate(s, 4096);
    // Fifteen words are exactly one frame, so PackFrame must not write a sixteenth here.
    std::uint16_t a[15], b[15];
    for (std::uint16_t frame : std::initializer_list<std::uint16_t>{0, 1}) {
        params::PackFrame(before, frame, a);
        params::PackFrame(s, frame, b);
        EXPECT_TRUE(std::equal(a, a + 15, b)) << "frame " << frame;
    }
}

TEST(FramePacking, DefaultsInFrameWordOrder) {
    ParameterSet s;
    std::uint16_t w[16];
    // A marker behind the frame: packing must leave it untouched.
    w[15] = 0x7777;
    params::PackFrame(s, 0, w);
    // These are the PARA0 defaults in the order in which the parameter file lists them.
    const std::uint16_t para0[15] = {500, 1, 1, 1, 1, 1024, 512, 100, 100, 1, 0, 0, 0, 1, 0};
    EXPECT_TRUE(std::equal(para0, para0 + 15, w));
    EXPECT_EQ(w[15], 0x7777) << "FrameWords[15] is not part of a frame";
    params::PackFrame(s, 1, w);
    // Eleven 16-bit fields come first, then the two slopes with two words each, which again makes
    // 15. The default slope 1024 appears as 1024 followed by 0.
    const std::uint16_t para1[15] = {40, 70, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 1024, 0};
    EXPECT_TRUE(std::equal(para1, para1 + 15, w));
}

TEST(FramePacking, SlopesTravelLowHalfFirst) {
    ParameterSet s;
    // 65537 is 0x00010001, so both halves are 1 and show that the upper half is carried at all.
    // The second slope has different halves and so proves the order.
    s.para1.umSlope = 65537;
    s.para1.umSlopeWidth = 0x89ABCDEF;
    std::uint16_t w[16] = {};
    params::PackFrame(s, 1, w);
    EXPECT_EQ(w[11], 1);
    EXPECT_EQ(w[12], 1);
    EXPECT_EQ(w[13], 0xCDEF);
    EXPECT_EQ(w[14], 0x89AB);
    ParameterSet back;
    // The target starts with slopes of 1024, so the expected values can come only from the words.
    params::UnpackFrame(back, 1, w);
    EXPECT_EQ(back.para1.umSlope, 65537u);
    EXPECT_EQ(back.para1.umSlopeWidth, 0x89ABCDEFu);
}

TEST(FramePacking, AnyFrameIndexAboveZeroMeansFrameOne) {
    ParameterSet s;
    // 123 tells the frames apart: word 0 of frame 0 would be the power, 500, and an untouched
    // threshold would be 40.
    s.para1.videoThdFix = 123;
    std::uint16_t w[16] = {};
    params::PackFrame(s, 2, w);
    EXPECT_EQ(w[0], 123);
    params::PackFrame(s, 0xFFFF, w);
    EXPECT_EQ(w[0], 123);
}

TEST(FramePacking, StoringFrameZeroLeavesFrameOneAlone) {
    ParameterSet s;
    s.para1.umSlope = 2048;
    s.para1.triggerPixel = 77;
    std::uint16_t w[16];
    // Word i holds 900 + i, so a stored field reveals which word it came from: 914 in the last
    // field of frame 0 means word 14. That 914 is far above the mode's limit of 1 also shows that
    // unpacking does not validate.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint16_t>(900 + i);
    params::UnpackFrame(s, 0, w);
    EXPECT_EQ(s.para0.power, 900);
    EXPECT_EQ(s.para0.videoThdMode, 914);
    EXPECT_EQ(s.para1.umSlope, 2048u);
    EXPECT_EQ(s.para1.triggerPixel, 77);
    EXPECT_EQ(s.para1.videoThdFix, 40);
}

TEST(ThresholdLine, FixedLevelByFullScale) {
    // The level is full scale times the setting divided by 100, with the fraction cut: 1024 * 40 /
    // 100 is 409.6 and gives 409. Settings above 100 are not capped, so 950 gives 9728, well
    // beyond full scale.
    EXPECT_EQ(params::FixedThresholdLevel(255, 40), 102);
    EXPECT_EQ(params::FixedThresholdLevel(1024, 40), 409);
    EXPECT_EQ(params::FixedThresholdLevel(256, 50), 128);
    EXPECT_EQ(params::FixedThresholdLevel(1024, 950), 9728);
    std::uint16_t line[1024];
    std::fill(std::begin(line), std::end(line), 7);
    // The second argument is the number of points and the third the full scale: entries 0 to 255
    // get the level for 255 and 40, which is 102.
    params::FillThresholdLine(line, 256, 255, 40);
    EXPECT_EQ(line[0], 102);
    EXPECT_EQ(line[255], 102);
    EXPECT_EQ(line[256], 7) << "entries beyond the point count keep their values";
}

} // namespace
