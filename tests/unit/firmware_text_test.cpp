// The series a firmware text names and the firmware range the tool works with, and the fields two parameter
// sets differ in.
#include "core/firmware_text.h"
#include "core/parameter_diff.h"
#include "core/settings_values.h"

#include <gtest/gtest.h>

namespace {

// The match is case-sensitive and starts at the first character, so a leading blank or small
// letters give Unknown, as does a prefix cut short such as KORVA-Q. What follows the series name
// is ignored.
TEST(FirmwareText, SeriesIsTakenFromTheBeginningOnly) {
    const struct {
        const char* text;
        SensorKind kind;
    } cases[] = {
        {"KORVA-QZ-B4-PUL2 FW V3.15", SensorKind::Supported},
        {"KORVA-DUO-C2", SensorKind::Supported},
        {"KORVA-MX-A1", SensorKind::OtherMx},
        {"KORVA-PY", SensorKind::OtherPy},
        {"korva-qz", SensorKind::Unknown},
        {" KORVA-QZ", SensorKind::Unknown},
        {"KORVA-Q", SensorKind::Unknown},
        {"", SensorKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyFirmwareText(c.text), c.kind) << c.text;
}

// 309 and 319 are the direct neighbours of the range 310 to 318, so an end shifted by one fails
// here.
TEST(FirmwareText, RangeIncludesBothEnds) {
    EXPECT_EQ(SupportOfFirmware(309), FirmwareSupport::TooOld);
    EXPECT_EQ(SupportOfFirmware(310), FirmwareSupport::Supported);
    EXPECT_EQ(SupportOfFirmware(318), FirmwareSupport::Supported);
    EXPECT_EQ(SupportOfFirmware(319), FirmwareSupport::TooNew);
}

TEST(ParameterDiff, NamesEachDifferingFieldOnceWithBothValues) {
    params::ParameterSet a;
    params::ParameterSet b;
    EXPECT_TRUE(params::DiffParameterSets(a, b).empty());
    b.para0.teachValue = 640;
    b.para1.umSlope = 2560; // both halves of the slope change: still one field
    b.para1.digitalOutMode = 3;
    // The result follows a fixed field order, not the order of the assignments above:
    // Digital-Out-Mode comes before um-Slope although it was set later. First is the value from a,
    // here the default 512, and second the one from b.
    const auto diffs = params::DiffParameterSets(a, b);
    ASSERT_EQ(diffs.size(), 3u);
    EXPECT_STREQ(diffs[0].key, "Teach-Value");
    EXPECT_STREQ(diffs[0].section, "PARA0");
    EXPECT_EQ(diffs[0].first, 512u);
    EXPECT_EQ(diffs[0].second, 640u);
    EXPECT_STREQ(diffs[1].key, "Digital-Out-Mode");
    EXPECT_STREQ(diffs[2].key, "um-Slope");
    EXPECT_TRUE(diffs[2].slope);
    // Slopes are shown as a factor, 2560 / 1024 = 2.5; other fields appear as the plain number.
    EXPECT_EQ(params::FieldValueText(diffs[2].second, true), "2.5");
    EXPECT_EQ(params::FieldValueText(640, false), "640");
}

// A key a file lacks is missing there, whatever value the set it was read into holds for it.
TEST(ParameterDiff, KeysAFileDoesNotGiveAreMissingNotValues) {
    params::ParameterSet a;
    a.para1.umSlope = 1024;
    params::ParameterSet b; // a truncated file: its slopes keep whatever the set held
    b.para1.umSlope = 10000;
    params::ParameterFileReport truncated;
    truncated.missing = {{"PARA1", "um-Slope"}, {"PARA1", "um-Slope-Width"}};
    truncated.unreadable = {{{"PARA0", "Power"}, "abc"}};
    params::ParameterFileReport alsoTruncated;
    alsoTruncated.missing = {{"PARA1", "um-Slope-Width"}};
    const auto diffs = params::DiffParameterSets(a, &alsoTruncated, b, &truncated);
    ASSERT_EQ(diffs.size(), 2u) << "um-Slope-Width is missing on both sides: no difference";
    EXPECT_STREQ(diffs[0].key, "Power");
    EXPECT_EQ(diffs[0].firstGiven, params::Given::Value);
    EXPECT_EQ(diffs[0].secondGiven, params::Given::Unreadable);
    EXPECT_STREQ(diffs[1].key, "um-Slope");
    EXPECT_EQ(diffs[1].first, 1024u);
    EXPECT_EQ(diffs[1].secondGiven, params::Given::Missing);
    // A set against itself: a missing key still differs from a sensor's value.
    EXPECT_EQ(params::DiffParameterSets(a, nullptr, a, &alsoTruncated).size(), 1u);
}

// An empty entry counts as no entry. Port numbers start at 1 and ttyS devices at 0, so port 4
// falls back to /dev/ttyS3.
TEST(PortNumbers, MapEntryWinsElseTtyS) {
    const std::map<int, std::string> map = {{3, "/dev/ttyUSB0"}, {4, ""}};
    EXPECT_EQ(settings::DevicePathForPort(map, 3), "/dev/ttyUSB0");
    EXPECT_EQ(settings::DevicePathForPort(map, 4), "/dev/ttyS3");
    EXPECT_EQ(settings::DevicePathForPort(map, 1), "/dev/ttyS0");
}

} // namespace
