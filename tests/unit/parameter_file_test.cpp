#include "app/ini.h"
#include "params/parameter_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using params::ParameterSet;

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
        dir_ = std::filesystem::temp_directory_path() /
               ("korva-param-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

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
    ASSERT_TRUE(params::SaveParameterFile(ParameterSet{}, Path("p.ini")));
    const std::string text = ReadAll(Path("p.ini"));
    EXPECT_EQ(text, expected);
    std::size_t sections = 0, items = 0, empty = 0;
    std::istringstream lines(text);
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
    for (std::uint16_t* f : {&s.para0.power, &s.para0.evalEnd, &s.para0.hardwareMode, &s.para1.videoThdAuto,
                             &s.para1.digitalOutMode, &s.para1.triggerPixel})
        *f = static_cast<std::uint16_t>(65535 - v++);
    s.para1.umSlope = 2147483648u;
    s.para1.umSlopeWidth = 0xFFFFFFFFu;
    ASSERT_TRUE(params::SaveParameterFile(s, Path("p.ini")));
    EXPECT_NE(ReadAll(Path("p.ini")).find("um-Slope = -2147483648\r\n"), std::string::npos);
    EXPECT_NE(ReadAll(Path("p.ini")).find("um-Slope-Width = -1\r\n"), std::string::npos);
    ParameterSet back;
    ASSERT_TRUE(params::LoadParameterFile(back, Path("p.ini")));
    std::uint16_t a[16], b[16];
    for (std::uint16_t frame : std::initializer_list<std::uint16_t>{0, 1}) {
        params::PackFrame(s, frame, a);
        params::PackFrame(back, frame, b);
        EXPECT_TRUE(std::equal(a, a + 15, b)) << "frame " << frame;
    }
}

TEST_F(ParameterFile, ReadingIsLenientAboutCaseOrderAndMissingKeys) {
    ini::Document doc;
    doc.Parse("[para1]\nUM-SLOPE = 2147483648\n  Video-Thd-Fix=77\n[Para0]\n power = 700\n"
              "Average = 70000\nEval-End = abc\n");
    ParameterSet s;
    s.para0.teachValue = 321;
    params::TakeParameters(s, doc);
    EXPECT_EQ(s.para0.power, 700);
    EXPECT_EQ(s.para0.average, 4464) << "low 16 bits of 70000";
    EXPECT_EQ(s.para0.evalEnd, 1024) << "a value that is not an integer leaves the field";
    EXPECT_EQ(s.para0.teachValue, 321) << "a missing key leaves the field";
    EXPECT_EQ(s.para1.videoThdFix, 77);
    EXPECT_EQ(s.para1.umSlope, 2147483648u);
}

TEST_F(ParameterFile, UnreadableOrUnwritableFilesAreReported) {
    ParameterSet s;
    s.para0.power = 9;
    EXPECT_FALSE(params::LoadParameterFile(s, Path("missing.ini")));
    EXPECT_EQ(s.para0.power, 9);
    EXPECT_FALSE(params::SaveParameterFile(s, Path("no-such-dir/p.ini")));
}

TEST_F(ParameterFile, OnlyAFileWithAParameterKeyIsTaken) {
    std::string random(512, '\0');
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
        std::ofstream(Path("p.ini"), std::ios::binary) << text;
        ParameterSet s;
        s.para0.power = 9;
        EXPECT_EQ(params::LoadParameterFile(s, Path("p.ini")), taken) << text.substr(0, 40);
        if (!taken) {
            EXPECT_EQ(s.para0.power, 9) << text.substr(0, 40);
        }
    }
}

} // namespace
