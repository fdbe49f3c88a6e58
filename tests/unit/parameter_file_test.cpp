/*
 * Checks how a parameter set travels to an INI file and back: the exact bytes written, the lenient
 * reading, the report on what a file did not give, and the section that says where a set came
 * from. Tests that need the bytes save into the fixture's folder and read them with ReadAll; the
 * others parse text into an ini::Document and hand it to TakeParameters. Reading goes into a set
 * that already holds values, so tests first plant a value that tells a field left alone from one
 * that was written. Where a pixel count of 1024 is passed, values are also judged against that
 * sensor size.
 */
#include "core/ini.h"
#include "core/parameter_diff.h"
#include "core/parameter_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

using params::ParameterSet;

// Binary mode keeps each "\r\n" as it is on disk, which the byte comparisons depend on. A file
// that cannot be opened gives an empty string and no failure of its own, so callers assert the
// save first.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ParameterFile : public testing::Test {
  protected:
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    void SetUp() override {
        // The test's name is part of the folder, so tests of this fixture can all write "p.ini"
        // without reading each other's file.
        dir_ = std::filesystem::temp_directory_path() /
               ("korva-param-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// Pins the whole layout: key order, blanks around "=", CRLF line ends and an empty line after each
// section. A changed default or a renamed key fails here too, even when writer and reader still
// agree with each other.
TEST_F(ParameterFile, DefaultsAreWrittenByteForByte) {
    const std::string expected =
        "[PARA0]\r\nPower = 500\r\nPower-Mode = 1\r\nPolarity = 1\r\nEval-Mode = 1\r\n"
        "Eval-Begin = 1\r\nEval-End = 1024\r\nTeach-Value = 512\r\nUpper-Tolerance = 100\r\n"
        "Lower-Tolerance = 100\r\nAverage = 1\r\nExt.-Input-Mode = 0\r\n"
        "Analog-Out-Mode = 0\r\nCCD-Operation-Mode = 0\r\nHardware-Mode = 1\r\n"
        "Video-Thd-Mode = 0\r\n\r\n"
        "[PARA1]\r\nVideo-Thd-Fix = 40\r\nVideo-Thd-Auto = 70\r\nRS-232-Mode = 0\r\n"
        "RS-232-Baudrate = 1\r\nFilter-Type = 0\r\nAnalog-Zoom-Mode = 0\r\n"
        "Integration-Time = 0\r\nTolerance-Mode = 0\r\nInt.-Trigger-Mode = 0\r\n"
        "Trigger-Pixel = 0\r\nDigital-Out-Mode = 0\r\num-Slope = 1024\r\n"
        "um-Slope-Width = 1024\r\n\r\n";
    // Without a source, the section is left out.
    ASSERT_TRUE(params::SaveParameterFile(ParameterSet{}, {}, Path("p.ini")));
    const std::string text = ReadAll(Path("p.ini"));
    EXPECT_EQ(text, expected);
    std::size_t sections = 0, items = 0, empty = 0;
    std::istringstream lines(text);
    // std::getline cuts at "\n" and leaves the "\r", so an empty line of the file arrives as "\r"
    // and front() has a character to look at. The 28 items are the 15 keys of PARA0 and the 13 of
    // PARA1.
    for (std::string line; std::getline(lines, line);) {
        if (line == "\r")
            ++empty;
        else if (line.front() == '[')
            ++sections;
        else
            ++items;
    }
    EXPECT_EQ(sections, 2u);
    EXPECT_EQ(items, 28u);
    EXPECT_EQ(empty, 2u);
}

TEST_F(ParameterFile, EveryFieldRoundTripsAndSlopesKeepTheirBits) {
    ParameterSet s;
    std::uint16_t v = 1;
    // v runs from 1 to 6, so the fields get 65534 down to 65529. All six differ, so two fields
    // swapped between writer and reader would show.
    for (std::uint16_t* f : {&s.para0.power, &s.para0.evalEnd, &s.para0.hardwareMode, &s.para1.videoThdAuto,
                             &s.para1.digitalOutMode, &s.para1.triggerPixel})
        *f = static_cast<std::uint16_t>(65535 - v++);
    // The slopes are unsigned in the set but written as signed 32-bit numbers: 0x80000000 becomes
    // -2147483648 and 0xFFFFFFFF becomes -1. Reading must bring back the same 32 bits.
    s.para1.umSlope = 2147483648u;
    s.para1.umSlopeWidth = 0xFFFFFFFFu;
    ASSERT_TRUE(params::SaveParameterFile(s, {}, Path("p.ini")));
    EXPECT_NE(ReadAll(Path("p.ini")).find("um-Slope = -2147483648\r\n"), std::string::npos);
    EXPECT_NE(ReadAll(Path("p.ini")).find("um-Slope-Width = -1\r\n"), std::string::npos);
    ParameterSet back;
    const auto report = params::LoadParameterFile(back, Path("p.ini"), 1024);
    ASSERT_TRUE(report.has_value());
    // The clamped list is not asserted here, because the values near 65535 are chosen for their
    // bits and not to pass validation. Reading keeps such values in the set as written.
    EXPECT_TRUE(report->missing.empty());
    EXPECT_TRUE(report->unreadable.empty());
    std::uint16_t a[16], b[16];
    for (std::uint16_t frame : std::initializer_list<std::uint16_t>{0, 1}) {
        params::PackFrame(s, frame, a);
        params::PackFrame(back, frame, b);
        // Fifteen words cover the fields of either frame: PARA0 has 15 keys of one word, PARA1 has
        // 11 such keys and two slopes of two words each. The sixteenth word of the buffer is not
        // compared.
        EXPECT_TRUE(std::equal(a, a + 15, b)) << "frame " << frame;
    }
}

TEST_F(ParameterFile, ReadingIsLenientAboutCaseOrderAndMissingKeys) {
    ini::Document doc;
    // One text mixes the liberties a file may take: PARA1 before PARA0, section and key names in
    // other case, leading blanks, and "=" without blanks around it. The slope stands in its
    // unsigned form, which the writer itself would put as -2147483648.
    doc.Parse("[para1]\nUM-SLOPE = 2147483648\n  Video-Thd-Fix=77\n[Para0]\n power = 700\n"
              "Average = 70000\nEval-End = abc\n");
    ParameterSet s;
    // 321 is not the default of 512, so a reader that reset missing keys to their defaults would
    // be caught.
    s.para0.teachValue = 321;
    params::TakeParameters(s, doc, 1024);
    EXPECT_EQ(s.para0.power, 700);
    EXPECT_EQ(s.para0.average, 1) << "70000 is no 16-bit value: the field keeps its value";
    EXPECT_EQ(s.para0.evalEnd, 1024) << "a value that is not an integer leaves the field";
    EXPECT_EQ(s.para0.teachValue, 321) << "a missing key leaves the field";
    EXPECT_EQ(s.para1.videoThdFix, 77);
    EXPECT_EQ(s.para1.umSlope, 2147483648u);
}

// What a file gives that is not the whole set as it stands: each missing key, each value that is no number
// of its field's kind (the field keeps its value) and each value taken that validation changes.
TEST_F(ParameterFile, ReportNamesMissingKeysValuesNotTakenAndValuesOutOfRange) {
    using Clamped = std::tuple<std::string, std::uint32_t, std::uint32_t>;
    struct Case {
        const char* name;
        std::string line; // a line of the defaults' file, replaced by `by` ("" drops it)
        std::string by;
        params::FieldRef field; // the field the line is about
        std::uint32_t after;    // that field after reading (it held `kBefore` or the slope 7 before)
        std::vector<std::string> missing;
        std::vector<std::string> unreadable;
        std::vector<Clamped> clamped;
    };
    using params::P0;
    using params::P1;
    using params::Para0;
    using params::Para1;
    using params::Wide;
    // Neither 77 nor the slopes' 7 is a default or a value in the table's lines, so finding one
    // afterwards proves that the reader did not write the field.
    constexpr std::uint16_t kBefore = 77;
    // Each case changes one line of an otherwise complete file, so at most one list of the report
    // has an entry. A clamped entry gives the key, the value read and what validation would make
    // of it; that need not be the nearest limit, as Power 1001 becomes 500. Slopes accept both the
    // signed and the unsigned spelling of 32 bits: -1 and 4294967295 give the same field, while
    // 4294967296 and -2147483649 lie one step outside and are not taken.
    const Case cases[] = {
        {"complete", "Power = 500", "Power = 500", P0(&Para0::power), 500, {}, {}, {}},
        {"missing key", "Teach-Value = 512", "", P0(&Para0::teachValue), kBefore, {"Teach-Value"}, {}, {}},
        {"negative for an unsigned field",
         "Upper-Tolerance = 100",
         "Upper-Tolerance = -5",
         P0(&Para0::upperTolerance),
         kBefore,
         {},
         {"Upper-Tolerance"},
         {}},
        {"not a number",
         "Upper-Tolerance = 100",
         "Upper-Tolerance = abc",
         P0(&Para0::upperTolerance),
         kBefore,
         {},
         {"Upper-Tolerance"},
         {}},
        {"fraction",
         "Trigger-Pixel = 0",
         "Trigger-Pixel = 1.5",
         P1(&Para1::triggerPixel),
         kBefore,
         {},
         {"Trigger-Pixel"},
         {}},
        {"beyond 16 bits",
         "Average = 1",
         "Average = 70000",
         P0(&Para0::average),
         kBefore,
         {},
         {"Average"},
         {}},
        {"largest 16-bit value, clamped",
         "Upper-Tolerance = 100",
         "Upper-Tolerance = 65535",
         P0(&Para0::upperTolerance),
         65535,
         {},
         {},
         {{"Upper-Tolerance", 65535, 1024}}},
        {"above MaxPixel, clamped",
         "Upper-Tolerance = 100",
         "Upper-Tolerance = 5000",
         P0(&Para0::upperTolerance),
         5000,
         {},
         {},
         {{"Upper-Tolerance", 5000, 1024}}},
        {"MaxPixel itself",
         "Upper-Tolerance = 100",
         "Upper-Tolerance = 1024",
         P0(&Para0::upperTolerance),
         1024,
         {},
         {},
         {}},
        {"reset by validation",
         "Power = 500",
         "Power = 1001",
         P0(&Para0::power),
         1001,
         {},
         {},
         {{"Power", 1001, 500}}},
        {"evaluation end 0",
         "Eval-End = 1024",
         "Eval-End = 0",
         P0(&Para0::evalEnd),
         0,
         {},
         {},
         {{"Eval-End", 0, 256}}},
        {"slope written signed",
         "um-Slope = 1024",
         "um-Slope = -1",
         Wide(&Para1::umSlope),
         0xFFFFFFFFu,
         {},
         {},
         {}},
        {"slope read unsigned",
         "um-Slope = 1024",
         "um-Slope = 4294967295",
         Wide(&Para1::umSlope),
         0xFFFFFFFFu,
         {},
         {},
         {}},
        {"slope beyond 32 bits",
         "um-Slope = 1024",
         "um-Slope = 4294967296",
         Wide(&Para1::umSlope),
         7,
         {},
         {"um-Slope"},
         {}},
        {"slope below the signed range",
         "um-Slope-Width = 1024",
         "um-Slope-Width = -2147483649",
         Wide(&Para1::umSlopeWidth),
         7,
         {},
         {"um-Slope-Width"},
         {}},
    };
    ini::Document defaults = params::ParameterDocument(ParameterSet{});
    const std::string file = defaults.Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = file;
        // The line end is part of the search, so a line is matched up to its last digit and not as
        // the beginning of a longer number.
        const auto at = text.find(c.line + "\r\n");
        ASSERT_NE(at, std::string::npos);
        // The two extra characters are the CRLF. Dropping "Teach-Value = 512" thus removes 19
        // characters and leaves no empty line behind.
        text.replace(at, c.line.size() + 2, c.by.empty() ? "" : c.by + "\r\n");
        ini::Document doc;
        doc.Parse(text);
        ParameterSet s;
        // Only the field under test gets the planted value, after the set was built with its
        // defaults.
        params::WriteField(s, c.field, c.field.wide ? 7u : kBefore);
        const params::ParameterFileReport r = params::TakeParameters(s, doc, 1024);
        // Out-of-range values are reported, not corrected: for "Upper-Tolerance = 5000" the field
        // holds 5000 while the report says it becomes 1024.
        EXPECT_EQ(params::ReadField(s, c.field), c.after);
        std::vector<std::string> missing, unreadable;
        std::vector<Clamped> clamped;
        for (const auto& k : r.missing)
            missing.push_back(k.key);
        for (const auto& u : r.unreadable)
            unreadable.push_back(u.where.key);
        for (const auto& k : r.clamped)
            clamped.emplace_back(k.where.key, k.value, k.becomes);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(unreadable, c.unreadable);
        EXPECT_EQ(clamped, c.clamped);
        // A clamped value alone makes a report incomplete, although the value was taken.
        EXPECT_EQ(r.Complete(), c.missing.empty() && c.unreadable.empty() && c.clamped.empty());
    }
}

// The members are set by position, so this list has to follow the order in which
// ParameterFileSource declares them.
params::ParameterFileSource FullSource() {
    return {"KORVA-QZ-B4-PUL2", "KORVA-QZ-B4-PUL2 FW V3.15", params::kSourceEeprom, "2027-01-05T10:12:03Z",
            "korva-cli 3.18"};
}

bool Same(const ParameterSet& a, const ParameterSet& b) {
    return params::DiffParameterSets(a, b).empty();
}

// Changes one field in each frame, Power from 500 to 700 and um-Slope from 1024 to 2048, so a
// frame that was not read shows as a difference. Both values must pass validation unchanged for
// 1024 pixels, since tests below expect a complete report for this set.
ParameterSet Edited() {
    ParameterSet s;
    s.para0.power = 700;
    s.para1.umSlope = 2048;
    return s;
}

TEST_F(ParameterFile, SourceFollowsBothFramesInTheirStyleAndReadsBack) {
    ASSERT_TRUE(params::SaveParameterFile(Edited(), {}, Path("plain.ini")));
    ASSERT_TRUE(params::SaveParameterFile(Edited(), FullSource(), Path("p.ini")));
    const std::string plain = ReadAll(Path("plain.ini"));
    // The expected text starts with the plain file itself: adding a source may not change a byte
    // of the two frames.
    EXPECT_EQ(ReadAll(Path("p.ini")),
              plain + "[SOURCE]\r\nModel = KORVA-QZ-B4-PUL2\r\n"
                      "Firmware = KORVA-QZ-B4-PUL2 FW V3.15\r\nMemory = EEPROM\r\n"
                      "Written = 2027-01-05T10:12:03Z\r\nProgram = korva-cli 3.18\r\n\r\n");
    EXPECT_EQ(params::LoadParameterFileSource(Path("p.ini")), FullSource());
    // A file without the section has no source; a source in part writes and reads only what it has.
    EXPECT_EQ(params::LoadParameterFileSource(Path("plain.ini")), std::nullopt);
    // Only two members are set, and the section then has just those two keys.
    params::ParameterFileSource part;
    part.memory = params::kSourcePages;
    part.program = "KORVA-QZ-Vador 3.18";
    ASSERT_TRUE(params::SaveParameterFile(Edited(), part, Path("part.ini")));
    EXPECT_EQ(ReadAll(Path("part.ini")),
              plain + "[SOURCE]\r\nMemory = pages\r\nProgram = KORVA-QZ-Vador 3.18\r\n\r\n");
    EXPECT_EQ(params::LoadParameterFileSource(Path("part.ini")), part);
}

// The reader of PARA0 and PARA1 sees the same set and report with the section as without it, wherever it
// stands and whatever keys it holds.
TEST_F(ParameterFile, ReaderOfTheFramesPassesOverTheSource) {
    ASSERT_TRUE(params::SaveParameterFile(Edited(), {}, Path("plain.ini")));
    ASSERT_TRUE(params::SaveParameterFile(Edited(), FullSource(), Path("p.ini")));
    // A section before the frames, holding keys of theirs.
    std::ofstream(Path("first.ini"), std::ios::binary)
        << "[SOURCE]\r\nPower = 1\r\nModel = X\r\n\r\n" + ReadAll(Path("plain.ini"));
    // If the reader took keys from SOURCE, "first.ini" would give Power 1 in place of the 700 in
    // its PARA0 section.
    ParameterSet expected;
    ASSERT_TRUE(params::LoadParameterFile(expected, Path("plain.ini"), 1024));
    EXPECT_TRUE(Same(expected, Edited()));
    for (const char* file : {"p.ini", "first.ini"}) {
        SCOPED_TRACE(file);
        ParameterSet s;
        const auto report = params::LoadParameterFile(s, Path(file), 1024);
        ASSERT_TRUE(report.has_value());
        EXPECT_TRUE(report->Complete());
        EXPECT_TRUE(Same(s, expected));
    }
    EXPECT_EQ(params::LoadParameterFileSource(Path("first.ini"))->model, "X");
}

// A firmware text is the sensor's: line ends, brackets or "=" in it stay inside the one value.
TEST_F(ParameterFile, HostileFirmwareTextStaysOneValue) {
    // Each control character turns into one blank, and blanks at both ends are then cut: "\r\n"
    // inside the text leaves two blanks, and "\0\0\t" leaves three. Brackets and "=" stay as they
    // are. The explicit length 7 is needed because a plain literal would end at its first zero
    // byte.
    const std::pair<std::string, std::string> cases[] = {
        {"KORVA\r\n[PARA0]\r\nPower = 1", "KORVA  [PARA0]  Power = 1"},
        {"X\nPower-Mode = 0\n", "X Power-Mode = 0"},
        {"[PARA1]", "[PARA1]"},
        {"=Model = evil=", "=Model = evil="},
        {std::string("FW\0\0\tV3", 7), "FW   V3"},
        {"  \x7f padded  ", "padded"},
        {"\r\n", ""},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        params::ParameterFileSource source = FullSource();
        source.firmware = text;
        ASSERT_TRUE(params::SaveParameterFile(Edited(), source, Path("p.ini")));
        ini::Document doc;
        ASSERT_TRUE(doc.ReadFile(Path("p.ini")));
        EXPECT_EQ(doc.Keys("SOURCE"),
                  (std::vector<std::string>{"Model", "Firmware", "Memory", "Written", "Program"}));
        // The key counts and the comparison with Edited() work together: text that broke out of
        // its value could add a key or set Power to 1, and either would be seen.
        EXPECT_EQ(doc.Keys("PARA0").size(), 15u);
        EXPECT_EQ(doc.Keys("PARA1").size(), 13u);
        // The cleaned text replaces the raw one so that the whole source can be compared at once,
        // which also shows that its neighbours were not disturbed.
        source.firmware = value;
        EXPECT_EQ(params::ReadParameterFileSource(doc), source);
        ParameterSet s;
        EXPECT_TRUE(params::TakeParameters(s, doc, 1024).Complete());
        EXPECT_TRUE(Same(s, Edited()));
    }
}

TEST(ParameterFileSource, TimeAndModelTexts) {
    using namespace std::chrono;
    EXPECT_EQ(params::UtcTimeText(sys_days{2027y / 1 / 5} + 10h + 12min + 3s), "2027-01-05T10:12:03Z");
    EXPECT_EQ(params::UtcTimeText(sys_seconds{}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(params::UtcTimeText(sys_days{2028y / 2 / 29} + 23h + 59min + 59s), "2028-02-29T23:59:59Z");
    const std::array<std::string, 4> b4{"-------- KORVA-QZ-B4-PUL2 --------", "", "", ""};
    const std::array<std::string, 4> e5{"KORVA-QZ-E5", "", "", ""};
    const std::array<std::string, 4> none{"No information avialable!", "", "", ""};
    // The firmware text names a third model, A7, so each result shows where the name came from.
    // Dashes and blanks around a name in the information lines are cut; lines without a model
    // name, or no lines at all, fall back to the beginning of the firmware text.
    const std::string firmware = "KORVA-QZ-A7 FW V3.15";
    EXPECT_EQ(params::SensorModelName(b4, firmware), "KORVA-QZ-B4-PUL2");
    EXPECT_EQ(params::SensorModelName(e5, firmware), "KORVA-QZ-E5");
    EXPECT_EQ(params::SensorModelName(none, firmware), "KORVA-QZ-A7");
    EXPECT_EQ(params::SensorModelName(std::nullopt, firmware), "KORVA-QZ-A7");
    EXPECT_EQ(params::SensorModelName(std::nullopt, ""), "");
    EXPECT_EQ(params::FirmwareVersionText(315), "3.15");
    // The last two digits are the minor version and keep their leading zero: 402 gives "4.02", not
    // "4.2".
    EXPECT_EQ(params::FirmwareVersionText(402), "4.02");
}

// Without a sensor there is no profile to judge a value by: a file of a 2048-pixel sensor is taken as
// written.
TEST_F(ParameterFile, WithoutAPixelCountNothingIsOutOfRange) {
    ini::Document doc = params::ParameterDocument(ParameterSet{});
    // 2047 fits a 2048-pixel sensor but not one of 1024 pixels. The same document therefore yields
    // one clamped value when a count is given and none with std::nullopt.
    doc.PutInt("PARA0", "Eval-End", 2047);
    ParameterSet judged;
    EXPECT_EQ(params::TakeParameters(judged, doc, 1024).clamped.size(), 1u);
    ParameterSet asWritten;
    const params::ParameterFileReport r = params::TakeParameters(asWritten, doc, std::nullopt);
    EXPECT_TRUE(r.Complete());
    EXPECT_EQ(asWritten.para0.evalEnd, 2047);
}

TEST_F(ParameterFile, UnreadableOrUnwritableFilesAreReported) {
    ParameterSet s;
    s.para0.power = 9;
    EXPECT_FALSE(params::LoadParameterFile(s, Path("missing.ini"), 1024).has_value());
    EXPECT_EQ(s.para0.power, 9);
    // Saving does not create the missing folder; it returns false.
    EXPECT_FALSE(params::SaveParameterFile(s, {}, Path("no-such-dir/p.ini")));
}

TEST_F(ParameterFile, OnlyAFileWithAParameterKeyIsTaken) {
    std::string random(512, '\0');
    // The fixed seed makes the 512 bytes the same on every run, as the standard defines the output
    // of std::mt19937, so this case cannot pass on one run and fail on another.
    std::mt19937 gen(12);
    for (char& c : random)
        c = static_cast<char>(gen() & 0xFF);
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"[PAR", false},
        {std::string(300, '\0'), false},
        {random, false},
        {"[CONNECTION]\r\nCOM Port = 3\r\n", false},
        {"Power = 700\r\n", false},           // a known key outside both sections
        {"[PARA0]\r\nColour = 7\r\n", false}, // a section without any known key
        {"[PARA0]\r\nPower = 700\r\n", true},
        {"[para1]\r\n um-slope = 5\r\n", true},
        {"[PARA0]\r\nPower = 7", true},               // cut off after its first item
        {"[PARA1]\r\nTrigger-Pixel = abc\r\n", true}, // the key is there, its value is not taken
    };
    for (const auto& [text, taken] : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the load below opens the file.
        std::ofstream(Path("p.ini"), std::ios::binary) << text;
        ParameterSet s;
        s.para0.power = 9;
        EXPECT_EQ(params::LoadParameterFile(s, Path("p.ini"), 1024).has_value(), taken) << text.substr(0, 40);
        // A refused file must leave the set untouched; the planted 9 is no default, so a reset
        // would show as well.
        if (!taken) {
            EXPECT_EQ(s.para0.power, 9) << text.substr(0, 40);
        }
    }
}

} // namespace
