// The rules that dim, enable, show and hide the controls that depend on a mode or on the firmware, each
// asked for by what the user or the program just did.
#include "core/control_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using rules::DependentControls;
using rules::Modes;
using rules::Trigger;

// Modes and the expected answer are written as changes to all-zero modes and to an answer that decides
// nothing.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there: letters and digits, no spaces.
    const char* name;
    Trigger trigger;
    // The version without its point, 314 for 3.14; 0 stands for no sensor.
    std::uint16_t firmware;
    // Plain function pointers, so the lambdas in the table cannot capture anything.
    void (*modes)(Modes&);
    // Sets just the fields the rule should decide. Those left alone stay undecided, and the test
    // compares them too, so a trigger that touches a control outside its own fails.
    void (*expected)(DependentControls&);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Decide : public testing::TestWithParam<Case> {};

// Builds modes and expected answer afresh from the case's two functions, then compares field by
// field. EXPECT rather than ASSERT lets one run report every control that differs.
TEST_P(Decide, DecidesOnlyWhatItsTriggerGoverns) {
    const Case& c = GetParam();
    Modes modes;
    c.modes(modes);
    DependentControls e;
    c.expected(e);
    const DependentControls d = rules::DecideDependentControls(c.trigger, modes, c.firmware);
    EXPECT_EQ(d.toleranceInputsDimmed, e.toleranceInputsDimmed) << "tolerance inputs";
    EXPECT_EQ(d.toleranceModeDimmed, e.toleranceModeDimmed) << "tolerance-mode selector";
    EXPECT_EQ(d.intTriggerDimmed, e.intTriggerDimmed) << "internal-trigger selector";
    EXPECT_EQ(d.triggerPixelDimmed, e.triggerPixelDimmed) << "trigger-pixel input and display";
    EXPECT_EQ(d.powerSliderDimmed, e.powerSliderDimmed) << "power slider";
    EXPECT_EQ(d.analogGroupVisible, e.analogGroupVisible) << "analog-output group";
    EXPECT_EQ(d.saveThresholdDimmed, e.saveThresholdDimmed) << "save-threshold button";
    EXPECT_EQ(d.curveSwitchDimmed, e.curveSwitchDimmed) << "curve selector";
    EXPECT_EQ(d.incrementTimeDimmed, e.incrementTimeDimmed) << "increment-time input";
    EXPECT_EQ(d.extInputDimmed, e.extInputDimmed) << "external-input selector";
    EXPECT_EQ(d.videoGraphShown, e.videoGraphShown) << "video graph";
    EXPECT_EQ(d.showOldFirmwareValues, e.showOldFirmwareValues) << "old firmware values";
    // Compares the answers as a whole, after the lines above have named the control that differs.
    EXPECT_TRUE(d == e);
}

void NoModes(Modes&) {}

// A shown set on current firmware with every mode off: its controls enabled, the group hidden.
void ShownQuiet(DependentControls& d) {
    // Neither the internal-trigger nor the external-input selector is set here: at 316 showing a
    // set leaves both undecided. Cases on firmware below 316 add the dimmed internal trigger
    // themselves.
    d.toleranceInputsDimmed = false;
    d.toleranceModeDimmed = false;
    d.triggerPixelDimmed = true;
    d.powerSliderDimmed = false;
    d.analogGroupVisible = false;
    d.saveThresholdDimmed = true;
    d.curveSwitchDimmed = true;
    d.incrementTimeDimmed = false;
}

// Firmware below 3.14 (and no sensor at all): old values shown, internal trigger dimmed.
void ShownOld(DependentControls& d) {
    // Also the full answer where a mode is on that the firmware is too old for: tolerance mode 5
    // on 312 and power mode 1 on 313 both leave the inputs and the slider enabled.
    ShownQuiet(d);
    d.showOldFirmwareValues = true;
    d.intTriggerDimmed = true;
}

void StartUpQuiet(DependentControls& d) {
    // Differs from a shown set in three places: the tolerance-mode selector is left undecided,
    // while the internal-trigger and external-input selectors are explicitly enabled.
    d.toleranceInputsDimmed = false;
    d.intTriggerDimmed = false;
    d.triggerPixelDimmed = true;
    d.powerSliderDimmed = false;
    d.analogGroupVisible = false;
    d.saveThresholdDimmed = true;
    d.curveSwitchDimmed = true;
    d.incrementTimeDimmed = false;
    d.extInputDimmed = false;
}

// The firmware numbers sit on both sides of each boundary: 310 and 311 for the curve selector, 313
// and 314 for the power mode and the old values, 315 and 316 for the internal trigger. A case that
// moves to another number may stop testing its boundary.
const Case kCases[] = {
    // Showing the whole set.
    {"ShownSetAllModesOff", Trigger::ShowSet, 316, NoModes, ShownQuiet},
    {"ShownToleranceModeDimsTheInputs", Trigger::ShowSet, 316, [](Modes& m) { m.toleranceMode = 5; },
     [](DependentControls& d) {
         ShownQuiet(d);
         d.toleranceInputsDimmed = true;
     }},
    {"ShownHardwareModeOneLeavesTheInputsToTheToleranceMode", Trigger::ShowSet, 316,
     [](Modes& m) { m.hardwareMode = 1; }, ShownQuiet},
    {"OldFirmwareShowsToleranceModeZeroAndEnablesTheInputs", Trigger::ShowSet, 312,
     [](Modes& m) { m.toleranceMode = 5; }, ShownOld},
    {"FirmwareBeforeInternalTriggerDimsItWhateverItsMode", Trigger::ShowSet, 315,
     [](Modes& m) { m.intTriggerMode = 1; },
     [](DependentControls& d) {
         ShownQuiet(d);
         // The trigger pixel stays dimmed from ShownQuiet although the mode is 1, because below
         // 316 a shown set ignores that mode. The same mode and firmware enable the pixel when the
         // user chooses the mode, as InternalTriggerChosenLooksAtNoFirmware expects.
         d.intTriggerDimmed = true;
     }},
    {"InternalTriggerOnEnablesTheTriggerPixel", Trigger::ShowSet, 316, [](Modes& m) { m.intTriggerMode = 1; },
     [](DependentControls& d) {
         ShownQuiet(d);
         d.triggerPixelDimmed = false;
     }},
    {"PowerModeOnFirmware313LeavesTheSlider", Trigger::ShowSet, 313, [](Modes& m) { m.powerMode = 1; },
     ShownOld},
    {"PowerModeOnFirmware314DimsTheSlider", Trigger::ShowSet, 314, [](Modes& m) { m.powerMode = 1; },
     [](DependentControls& d) {
         ShownQuiet(d);
         // Power mode 1 counts from 314 on; one version lower the same mode leaves the slider
         // enabled.
         d.powerSliderDimmed = true;
         // 314 is new enough for the power mode but still below 316, so the internal trigger is
         // dimmed as well.
         d.intTriggerDimmed = true;
     }},
    {"AutoThresholdOnFirmware310KeepsTheCurveSelector", Trigger::ShowSet, 310,
     [](Modes& m) { m.videoThdMode = 1; },
     [](DependentControls& d) {
         ShownOld(d);
         d.saveThresholdDimmed = false;
         // Takes back the decision ShownOld made. In AUTO on 310 the selector is neither dimmed
         // nor enabled, which differs from false: the control keeps the state it has.
         d.curveSwitchDimmed.reset();
     }},
    {"AutoThresholdOnFirmware311EnablesTheCurveSelector", Trigger::ShowSet, 316,
     [](Modes& m) { m.videoThdMode = 1; },
     [](DependentControls& d) {
         ShownQuiet(d);
         d.saveThresholdDimmed = false;
         // From 311 on AUTO decides the selector instead of leaving it alone. This case runs on
         // 316; the boundary itself is held by AutoThresholdChosenOnFirmware311.
         d.curveSwitchDimmed = false;
     }},
    {"AnalogOutputAndTransferModeShown", Trigger::ShowSet, 316,
     [](Modes& m) {
         m.analogOutMode = 2;
         m.rs232Mode = 1;
     },
     [](DependentControls& d) {
         ShownQuiet(d);
         d.analogGroupVisible = true;
         // Comes from the transfer mode alone, as the visible group comes from the analog mode
         // alone; the two are set together only to save a case.
         d.incrementTimeDimmed = true;
     }},
    {"NoSensorYetIsTheOldestFirmware", Trigger::ShowSet, 0,
     [](Modes& m) {
         // Firmware 0 lies below every boundary, so neither mode has an effect and the answer
         // equals that of 312 or 313.
         m.toleranceMode = 5;
         m.powerMode = 1;
     },
     ShownOld},

    // A set just read: AUTO brings the video graph forward.
    {"SetReadInAutoShowsTheVideoGraph", Trigger::SetRead, 316, [](Modes& m) { m.videoThdMode = 1; },
     [](DependentControls& d) { d.videoGraphShown = true; }},
    {"SetReadInFixedLeavesTheGraphs", Trigger::SetRead, 316, NoModes, [](DependentControls&) {}},

    // The refresh after start-up, from the controls.
    {"StartUpEnablesInternalTriggerOnNewFirmware", Trigger::StartUp, 316,
     [](Modes& m) { m.intTriggerMode = 1; },
     [](DependentControls& d) {
         StartUpQuiet(d);
         // Needs both the mode and firmware 316; StartUpWithoutSensor has the same mode on
         // firmware 0 and keeps the pixel dimmed.
         d.triggerPixelDimmed = false;
     }},
    {"StartUpWithoutSensor", Trigger::StartUp, 0,
     [](Modes& m) {
         // Every mode that start-up looks at is on, so the answer shows which of them still count
         // when no sensor is there.
         m.toleranceMode = 5;
         m.intTriggerMode = 1;
         m.powerMode = 1;
         m.analogOutMode = 1;
         m.videoThdMode = 1;
         m.rs232Mode = 2;
     },
     [](DependentControls& d) {
         StartUpQuiet(d);
         // Start-up follows the tolerance mode even on firmware 0, whereas a shown set on firmware
         // 0 enables these inputs. The power slider and trigger pixel keep their quiet state, as
         // their modes do need newer firmware.
         d.toleranceInputsDimmed = true;
         d.intTriggerDimmed = true;
         d.analogGroupVisible = true;
         d.saveThresholdDimmed = false;
         // As on 310: AUTO below 311 leaves the curve selector undecided.
         d.curveSwitchDimmed.reset();
         d.incrementTimeDimmed = true;
     }},

    // The user's choices: each governs its own controls only.
    {"ToleranceModeChosen", Trigger::ToleranceModeChosen, 316, [](Modes& m) { m.toleranceMode = 5; },
     [](DependentControls& d) { d.toleranceInputsDimmed = true; }},
    {"ToleranceModeZeroChosenIgnoresTheHardwareMode", Trigger::ToleranceModeChosen, 316,
     [](Modes& m) { m.hardwareMode = 3; }, [](DependentControls& d) { d.toleranceInputsDimmed = false; }},
    {"HardwareModeOneChosen", Trigger::HardwareModeChosen, 316, [](Modes& m) { m.hardwareMode = 1; },
     [](DependentControls& d) { d.toleranceInputsDimmed = true; }},
    {"HardwareModeTwoChosenIgnoresTheToleranceMode", Trigger::HardwareModeChosen, 316,
     [](Modes& m) {
         // Would dim the inputs if the tolerance mode were looked at. For this trigger hardware
         // modes 1 and 3 dim them and mode 2 enables them, whatever the tolerance mode says.
         m.toleranceMode = 5;
         m.hardwareMode = 2;
     },
     [](DependentControls& d) { d.toleranceInputsDimmed = false; }},
    {"HardwareModeThreeChosen", Trigger::HardwareModeChosen, 316, [](Modes& m) { m.hardwareMode = 3; },
     [](DependentControls& d) { d.toleranceInputsDimmed = true; }},
    {"InternalTriggerOffChosen", Trigger::IntTriggerChosen, 316, NoModes,
     [](DependentControls& d) { d.triggerPixelDimmed = true; }},
    {"InternalTriggerChosenLooksAtNoFirmware", Trigger::IntTriggerChosen, 315,
     [](Modes& m) { m.intTriggerMode = 1; }, [](DependentControls& d) { d.triggerPixelDimmed = false; }},
    {"PowerModeChosenOnFirmware313", Trigger::PowerModeChosen, 313, [](Modes& m) { m.powerMode = 1; },
     [](DependentControls& d) { d.powerSliderDimmed = false; }},
    {"PowerModeChosenOnFirmware314", Trigger::PowerModeChosen, 314, [](Modes& m) { m.powerMode = 1; },
     [](DependentControls& d) { d.powerSliderDimmed = true; }},
    {"AnalogModeChosen", Trigger::AnalogModeChosen, 316, [](Modes& m) { m.analogOutMode = 3; },
     [](DependentControls& d) { d.analogGroupVisible = true; }},
    {"AnalogModeOffChosen", Trigger::AnalogModeChosen, 316, NoModes,
     [](DependentControls& d) { d.analogGroupVisible = false; }},
    {"FixedThresholdChosen", Trigger::ThresholdModeChosen, 316, NoModes,
     [](DependentControls& d) {
         // FIXED dims both on 316. AUTO enables the save button on 310 and 311 alike, but decides
         // the curve selector only on 311.
         d.saveThresholdDimmed = true;
         d.curveSwitchDimmed = true;
     }},
    {"AutoThresholdChosenOnFirmware310", Trigger::ThresholdModeChosen, 310,
     [](Modes& m) { m.videoThdMode = 1; }, [](DependentControls& d) { d.saveThresholdDimmed = false; }},
    {"AutoThresholdChosenOnFirmware311", Trigger::ThresholdModeChosen, 311,
     [](Modes& m) { m.videoThdMode = 1; },
     [](DependentControls& d) {
         d.saveThresholdDimmed = false;
         d.curveSwitchDimmed = false;
     }},
};

INSTANTIATE_TEST_SUITE_P(Rules, Decide, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& tested) {
                             return std::string(tested.param.name);
                         });

// The first argument is the power mode, the second the firmware. Modes 0 and 2 fail even on 318,
// so the rule asks for exactly 1, not for any mode but 0.
TEST(PowerIsLive, OnlyWithPowerModeOneFromFirmware314) {
    EXPECT_FALSE(rules::PowerIsLive(0, 318));
    EXPECT_FALSE(rules::PowerIsLive(1, 313));
    EXPECT_TRUE(rules::PowerIsLive(1, 314));
    EXPECT_FALSE(rules::PowerIsLive(2, 318));
}

} // namespace

namespace {

using rules::Activity;
using rules::Connection;

// The dimmed controls, named in a fixed order, so that a row reads as what the user sees greyed out.
std::string Dimmed(const rules::SensorControls& c) {
    std::string out;
    // The order here fixes the order of the words in the expected rows: with RUN and GET dimmed
    // the result is "RUN GET", and a row written "GET RUN" would fail.
    const std::pair<bool, const char*> names[] = {{c.run, "RUN"},     {c.video, "VIDEO"}, {c.reset, "RESET"},
                                                  {c.teach, "TEACH"}, {c.send, "SEND"},   {c.get, "GET"}};
    for (const auto& [dimmed, name] : names)
        if (dimmed)
            out += out.empty() ? name : std::string(" ") + name;
    // Empty when nothing is dimmed, as the row for an identified, idle sensor expects.
    return out;
}

TEST(SensorControls, FollowTheConnectionAndWhatHoldsTheLine) {
    // The activity adds to what the connection dims: RunMode alone gives RUN VIDEO GET, a missing
    // line alone RUN VIDEO RESET TEACH, and both together RUN VIDEO RESET TEACH GET. Recording
    // without a line adds nothing, since its three are already among them.
    const struct {
        Connection connection;
        Activity activity;
        const char* dimmed;
    } cases[] = {
        {Connection::Identified, Activity::Idle, ""},
        {Connection::Identified, Activity::RunMode, "RUN VIDEO GET"},
        {Connection::Identified, Activity::VideoMode, "RUN VIDEO RESET TEACH GET"},
        {Connection::Identified, Activity::Recording, "RUN VIDEO TEACH"},
        // A refused sensor: nothing that talks to it, parameter files neither (SEND and GET go with it).
        {Connection::Refused, Activity::Idle, "RUN VIDEO RESET TEACH SEND GET"},
        {Connection::Refused, Activity::Recording, "RUN VIDEO RESET TEACH SEND GET"},
        // No line (never opened, or lost): SEND and GET stay for parameter files.
        {Connection::NoLine, Activity::Idle, "RUN VIDEO RESET TEACH"},
        {Connection::NoLine, Activity::Recording, "RUN VIDEO RESET TEACH"},
        {Connection::NoLine, Activity::RunMode, "RUN VIDEO RESET TEACH GET"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dimmed(rules::DecideSensorControls(c.connection, c.activity)), c.dimmed)
            << static_cast<int>(c.connection) << "/" << static_cast<int>(c.activity);
}

// The live display in a row: the graph and toggle shown (a part the rule leaves alone is not named) and
// whether the threshold's save is dimmed.
std::string Shown(const rules::LivePanel& d) {
    std::string out;
    // Each pair refers to a field of `d` instead of copying it, so the table is valid only within
    // this call.
    const std::pair<const std::optional<bool>&, const char*> parts[] = {{d.rollGraphShown, "roll"},
                                                                        {d.videoGraphShown, "video"},
                                                                        {d.spareGraphShown, "spare"},
                                                                        {d.zoomShown, "ZOOM"},
                                                                        {d.rawShown, "RAW"}};
    // `shown` tests whether the rule decided the part at all, `*shown` what it decided: true gives
    // "+roll", false "-roll", undecided no word.
    for (const auto& [shown, name] : parts)
        if (shown)
            out += std::string(out.empty() ? "" : " ") + (*shown ? "+" : "-") + name;
    // The suffix brings its own leading space, so an answer that decides no part reads " save
    // dimmed"; the idle rows below begin with that space for this reason.
    return out + (d.saveThresholdDimmed ? " save dimmed" : " save usable");
}

TEST(LivePanel, EachLiveModeShowsItsGraphAndToggleAndIdleKeepsThem) {
    // Both live rows use AUTO and still expect the save dimmed, so the threshold mode matters only
    // when idle: there 0 dims the save and 1 makes it usable.
    const struct {
        Activity activity;
        std::uint16_t videoThdMode;
        const char* shown;
    } cases[] = {
        {Activity::RunMode, 1, "+roll -video -spare +ZOOM -RAW save dimmed"},
        {Activity::VideoMode, 1, "-roll +video -spare -ZOOM +RAW save dimmed"},
        // Back to idle the graph of the last mode stays; FIXED has no threshold to save, AUTO has.
        {Activity::Idle, 0, " save dimmed"},
        {Activity::Idle, 1, " save usable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(rules::DecideLivePanel(c.activity, c.videoThdMode)), c.shown)
            << static_cast<int>(c.activity) << "/" << c.videoThdMode;
}

} // namespace

namespace {

TEST(TransferMode, EachModeDimsWhatItCannotUseAndNewFirmwareAddsTheThreeByteModes) {
    using rules::TransferModeRule;
    // A mode the firmware does not have gives no rule at all: 313 ends at mode 2, 314 at mode 3.
    // That differs from the empty rule of mode 0, a valid mode that dims nothing. Mode 2 also
    // changes with the firmware: 314 adds the IN0 trigger to it, and its mode 3 has the rule that
    // mode 2 has on 313.
    const struct {
        std::uint16_t firmware;
        std::uint16_t mode;
        std::optional<TransferModeRule> rule;
    } cases[] = {
        {313, 0, TransferModeRule{}},
        {313, 1, TransferModeRule{.timingDimmed = true, .in0Trigger = true}},
        {313, 2, TransferModeRule{.timingDimmed = true, .recorderDimmed = true}}, // continuous
        {313, 3, std::nullopt},
        {314, 2, TransferModeRule{.timingDimmed = true, .recorderDimmed = true, .in0Trigger = true}},
        {314, 3, TransferModeRule{.timingDimmed = true, .recorderDimmed = true}},
        {314, 4, std::nullopt},
    };
    // Compares the optionals themselves, so a missing rule never passes for an empty one.
    for (const auto& c : cases)
        EXPECT_EQ(rules::DecideTransferMode(c.firmware, c.mode), c.rule)
            << "firmware " << c.firmware << ", mode " << c.mode;
}

} // namespace
