// Damaged and odd files where the user names them: a parameter file chosen for GET with FILE, and the
// settings file read at start-up. Each either gives what the reading rules make of it (then validation) or
// is reported and changes nothing; none stops or hangs the tool.
#include "support/tool_fixture.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "support/reference_link/link_state.h"

#include <QTest>

#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

struct ParameterFileCase {
    const char* name;
    // Makes the file (or what stands at the path) in `dir`; returns the path the user chooses.
    std::function<std::string(const std::string& dir)> make;
    bool read;   // read in part, as none of these files holds the whole set (else "Parameter not read from
                 // file!", nothing changed)
    int power;   // Power after GET, when read
    int average; // Average after GET, when read
    std::uint32_t slope; // um-Slope after GET, when read
};
void PrintTo(const ParameterFileCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<std::string(const std::string&)> FileWith(std::string text) {
    return [text](const std::string& dir) {
        const std::string path = dir + "/p.ini";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
}

const std::string kLongLine(100000, 'x');

const ParameterFileCase kParameterFiles[] = {
    {"Empty", FileWith(""), false, 0, 0, 0},
    {"Binary", FileWith(RandomBytes(4096, 7)), false, 0, 0, 0},
    {"LongLineBeforeTheSections", FileWith(kLongLine + "\r\n[PARA0]\r\nPower = 600\r\n"), true, 600, 1, 1024},
    {"LongValue", FileWith("[PARA0]\r\nAverage = 8\r\nPower = " + std::string(100000, '7') + "\r\n"), true,
     500, 8, 1024},
    {"LongKeyOnly", FileWith("[PARA0]\r\n" + kLongLine + " = 5\r\n"), false, 0, 0, 0},
    {"DuplicateSectionFirstKeyWins",
     FileWith("[PARA0]\r\nPower = 600\r\n[PARA1]\r\n[para0]\r\nPower = 700\r\n"), true, 600, 1, 1024},
    {"OnlyTheSecondSection", FileWith("[PARA1]\r\num-Slope = 2047\r\n"), true, 500, 1, 2047},
    {"ValuesOutOfEveryRange", // none of them a number of its field's kind: every field keeps its value
     FileWith("[PARA0]\r\nPower = -1\r\nAverage = 70000\r\n[PARA1]\r\num-Slope = 99999999999\r\n"), true, 500,
     1, 1024},
    {"TruncatedInsideAValue", FileWith("[PARA0]\r\nPower = 6"), true, 6, 1, 1024},
    {"FolderDoesNotExist", [](const std::string& dir) { return dir + "/missing/p.ini"; }, false, 0, 0, 0},
    {"AFolder",
     [](const std::string& dir) {
         std::filesystem::create_directory(dir + "/folder.ini");
         return dir + "/folder.ini";
     },
     false, 0, 0, 0},
    {"AFifoWithoutWriter",
     [](const std::string& dir) {
         const std::string path = dir + "/fifo.ini";
         mkfifo(path.c_str(), 0600);
         return path;
     },
     false, 0, 0, 0},
};

class BadParameterFile : public ToolFixture, public testing::WithParamInterface<ParameterFileCase> {};

TEST_P(BadParameterFile, IsReadByTheRulesOrReportedWithNothingChanged) {
    const ParameterFileCase& c = GetParam();
    StartTool({}, false);
    QTest::mouseClick(MainForm().fileButton, Qt::LeftButton);
    EditParameters([&](params::ParameterSet& s) { s.para0.average = 1; });
    const params::ParameterSet before = W().sensor.params();
    chosenFile_ = c.make(ProgramDir());
    ClickAndWait(MainForm().getButton);
    if (!c.read) {
        EXPECT_EQ(Status(), "Parameter not read from file!");
        EXPECT_EQ(std::memcmp(&W().sensor.params().para0, &before.para0, sizeof before.para0), 0);
        EXPECT_EQ(std::memcmp(&W().sensor.params().para1, &before.para1, sizeof before.para1), 0);
        return;
    }
    EXPECT_EQ(Status().rfind("Parameter file read in part: ", 0), 0u) << Status();
    EXPECT_EQ(W().sensor.params().para0.power, c.power);
    EXPECT_EQ(W().sensor.params().para0.average, c.average);
    EXPECT_EQ(W().sensor.params().para1.umSlope, c.slope);
    EXPECT_EQ(W().sensor.params().para0.teachValue, before.para0.teachValue) << "a key the file lacks stays";
}

INSTANTIATE_TEST_SUITE_P(Files, BadParameterFile, testing::ValuesIn(kParameterFiles),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The settings file at start-up: whatever it holds, the tool starts; port and rate take only values in
// their ranges, and the rest keeps its defaults.
struct SettingsCase {
    const char* name;
    std::string text; // written as the settings file (no [PORTS] section: no sensor is needed)
    int port;
    int baudIndex;
};
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

const SettingsCase kSettingsFiles[] = {
    {"Empty", "", 1, 1},
    {"Binary", RandomBytes(4096, 11), 1, 1},
    {"Truncated", "[CONNECTION]\r\nCOM Port = 3\r\nBAUDR", 3, 1},
    {"LongLines", kLongLine + "\r\n[CONNECTION]\r\nCOM Port = " + kLongLine + "\r\nBaudrate = 4\r\n", 1, 4},
    {"DuplicateSections", "[CONNECTION]\r\nCOM Port = 2\r\n[APPLICATION]\r\n[CONNECTION]\r\nCOM Port = 9\r\n",
     2, 1},
    {"MissingSection", "[APPLICATION]\r\nPanel max = 0\r\n", 1, 1},
    {"OutOfRange",
     "[CONNECTION]\r\nCOM Port = 256\r\nBaudrate = -1\r\n[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = "
     "99999999999999999999\r\nPanel pos. y = -99999999999\r\nPanel width = -5\r\nPanel height = 0\r\n",
     1, 1},
};

class BadSettingsFile : public ToolFixture, public testing::WithParamInterface<SettingsCase> {};

TEST_P(BadSettingsFile, StartsWithTheValuesInRangeAndDefaultsForTheRest) {
    const SettingsCase& c = GetParam();
    // Port numbers name no device, so that nothing is opened whatever the file says.
    std::string ports = "[PORTS]\r\n";
    for (int n = 1; n <= 9; ++n)
        ports += "COM" + std::to_string(n) + " = /dev/korva-test-no-device\r\n";
    StartTool({}, false, ports + c.text, " ");
    EXPECT_EQ(W().sensor.portNumber(), c.port);
    EXPECT_EQ(W().sensor.baudIndex(), c.baudIndex);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), c.port);
    EXPECT_TRUE(MainForm().runButton->window()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile, testing::ValuesIn(kSettingsFiles),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The settings path names something that is no file: the tool starts with its defaults and does not hang.
TEST_F(ToolFixture, SettingsPathThatIsAFolderOrAFifoStartsWithDefaults) {
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(SettingsPath());
        if (std::string(kind) == "folder")
            std::filesystem::create_directory(SettingsPath());
        else
            ASSERT_EQ(mkfifo(SettingsPath().c_str(), 0600), 0);
        LoadOnly(); // reads the settings; writes nothing there
        EXPECT_EQ(W().sensor.portNumber(), 1);
        EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 1);
        TearDown();
    }
}

} // namespace
