// The settings file beside the program: written on close, read at start-up, device map kept.
#include "support/tool_fixture.h"

#include "gui/shell/settings.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"

#include <QGuiApplication>
#include <QScreen>

#include <fstream>
#include <sstream>

namespace {

// Checks how settings text gets into the tool and back out of it. A test hands INI text to
// LoadOnly, or nothing at all, and then compares the sensor object, the controls, the main panel
// or the port lookup with what the text should give. Tests of writing set the controls first,
// await SaveSettings, and then compare the file's text or load it again. A test that loads more
// than once has to shut the application down and clear started_ between the loads. SettingsValues
// runs one body over a table of small files.
class Settings : public ToolFixture {};

TEST_F(Settings, WrittenFileHasTheKeysAsWrittenAndKeepsTheDeviceMap) {
    LoadOnly("[PORTS]\r\nCOM3 = /dev/ttyUSB7\r\n");
    tk::SetCtrlInt(ConnectionForm().portNumberInput, 3);
    tk::SetCtrlInt(ConnectionForm().baudRateSelector, 4);
    // The toolkit takes top before left, so 40, 30 appears in the file as x = 30 and y = 40.
    tk::SetPanelPos(W().shell.mainPanel, 40, 30);
    EditProfile([&](ProfileState& p) { p.modelCode = 10522; });
    Await(SaveSettings(W(), SettingsPath()));
    const std::string text = ReadAll(SettingsPath());
    // With start position 0, rfind can match only at index 0, so this is a starts-with check. It
    // pins order, spacing and line ends of the first three sections.
    EXPECT_EQ(text.rfind(
                  "[CONNECTION]\r\nCOM Port = 3\r\nBAUDRATE = 4\r\n\r\n[APPLICATION]\r\nPanel max = 0\r\n"
                  "Panel pos. x = 30\r\nPanel pos. y = 40\r\nPanel width  = 780\r\nPanel height = 548\r\n\r\n"
                  "[HARDWAREINFO]\r\nHardware-Type = 10522\r\n\r\n",
                  0),
              0u)
        << text;
    // The map is searched for on its own, so its place after the three sections is left open.
    EXPECT_NE(text.find("[PORTS]\r\nCOM3 = /dev/ttyUSB7\r\n"), std::string::npos);
}

TEST_F(Settings, AFileWrittenByTheToolIsReadBack) {
    LoadOnly();
    tk::SetCtrlInt(ConnectionForm().portNumberInput, 7);
    tk::SetCtrlInt(ConnectionForm().baudRateSelector, 3);
    tk::SetPanelPos(W().shell.mainPanel, 60, 70);
    // Height comes before width here. Both differ from the 780 x 548 start size, so a load that
    // ignored the geometry would fail below.
    tk::SetPanelSize(W().shell.mainPanel, 560, 800);
    Await(SaveSettings(W(), SettingsPath()));
    ShutdownApplication(W());
    started_ = false;
    // Called without text, this reads the file saved above, which makes the test a round trip.
    LoadOnly();
    EXPECT_EQ(W().sensor.portNumber(), 7);
    EXPECT_EQ(W().sensor.baudIndex(), 3);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 7);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().baudRateSelector), 3);
    const tk::Rect r = tk::GetPanelRect(W().shell.mainPanel);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 560);
}

TEST_F(Settings, PanelMaxOneMaximisesAndIgnoresThePosition) {
    LoadOnly("[APPLICATION]\r\nPanel max = 1\r\nPanel pos. x = 333\r\nPanel pos. y = 222\r\n");
    EXPECT_TRUE(tk::IsPanelMaximized(W().shell.mainPanel));
    // Where a maximised window lies depends on the screen, so the test only rules out the position
    // from the file.
    EXPECT_NE(tk::GetPanelRect(W().shell.mainPanel).left, 333);
}

TEST_F(Settings, PositionWithoutPanelMaxIsNotApplied) {
    // The size is given as well, to show that it is dropped together with the position: the width
    // stays 780, not 900.
    LoadOnly("[APPLICATION]\r\nPanel pos. x = 333\r\nPanel pos. y = 222\r\nPanel width = 900\r\n"
             "Panel height = 700\r\n");
    const tk::Rect r = tk::GetPanelRect(W().shell.mainPanel);
    EXPECT_NE(r.left, 333);
    EXPECT_EQ(r.width, 780);
}

TEST_F(Settings, DamagedGeometryLeavesTheWindowOnTheScreen) {
    // The first file has an impossible size at a usable position, the second a usable size at a
    // position far off the screen.
    const char* files[] = {
        "[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = 10\r\nPanel pos. y = 10\r\nPanel width = 0\r\n"
        "Panel height = -5\r\n",
        "[APPLICATION]\r\nPanel max = 0\r\nPanel pos. x = -30000\r\nPanel pos. y = 99999\r\nPanel width = 500"
        "\r\nPanel height = 400\r\n",
    };
    for (const char* text : files) {
        LoadOnly(text);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const tk::Rect r = tk::GetPanelRect(W().shell.mainPanel);
        const QRect window(r.left, r.top, r.width, r.height);
        EXPECT_GE(r.width, 400) << text;
        EXPECT_GE(r.height, 300) << text;
        // QRect::contains is true only if the whole rectangle lies inside, so a window larger than
        // the free screen area fails too.
        EXPECT_TRUE(screen.contains(window)) << text << " placed at " << r.left << "," << r.top;
        ShutdownApplication(W());
        started_ = false;
    }
}

// A file text with the port number and baud index expected after loading it. A key that the text
// leaves out is expected at its default, 1.
struct PortCase {
    const char* name;
    const char* text;
    int port;
    int baud;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const PortCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsValues : public ToolFixture, public testing::WithParamInterface<PortCase> {};

TEST_P(SettingsValues, OutOfRangeValuesLeaveTheDefaults) {
    LoadOnly(GetParam().text);
    EXPECT_EQ(W().sensor.portNumber(), GetParam().port);
    EXPECT_EQ(W().sensor.baudIndex(), GetParam().baud);
}

// Port 255 is taken while 0 and 256, just outside the range, leave 1. The lower-case entry also
// uses bare newlines, so neither letter case nor line ends matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsValues,
    testing::Values(PortCase{"port0", "[CONNECTION]\r\nCOM Port = 0\r\n", 1, 1},
                    PortCase{"port256", "[CONNECTION]\r\nCOM Port = 256\r\n", 1, 1},
                    PortCase{"port255", "[CONNECTION]\r\nCOM Port = 255\r\n", 255, 1},
                    PortCase{"baud5", "[CONNECTION]\r\nBaudrate = 5\r\n", 1, 1},
                    PortCase{"baudLowerCase", "[connection]\nbaudrate = 0\n", 1, 0},
                    PortCase{"baudWrittenUpperCase", "[CONNECTION]\r\nBAUDRATE = 2\r\n", 1, 2},
                    PortCase{"notANumber", "[CONNECTION]\r\nCOM Port = two\r\n", 1, 1}),
    [](const testing::TestParamInfo<PortCase>& tested) { return std::string(tested.param.name); });

TEST_F(Settings, MissingFileLeavesTheDefaultsAndTheControlsUnfilled) {
    LoadOnly();
    EXPECT_EQ(W().sensor.portNumber(), 1);
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 1);
    // The parameter set is not shown: the exposure slider keeps its panel value instead of the value 2
    // that showing the set gives it while no sensor with firmware 3.14 or later is known.
    EXPECT_NE(tk::GetCtrlInt(SignalForm().exposureTimeSlider), 2);
}

TEST_F(Settings, WithAFileTheControlsShowTheParameterSet) {
    // The port equals the default, so the existence of a file is what differs from the test above.
    LoadOnly("[CONNECTION]\r\nCOM Port = 1\r\n");
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().exposureTimeSlider), 2);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().powerModeSelector), 0);
}

TEST_F(Settings, HardwareTypeInTheFileChangesNothing) {
    // SaveSettings writes this key, but loading does not take it over: the model code stays at its
    // start value, 80.
    LoadOnly("[HARDWAREINFO]\r\nHardware-Type = 20020\r\n");
    EXPECT_EQ(W().sensor.profile().modelCode, 80);
}

TEST_F(Settings, DeviceMapNamesThePortsDevice) {
    // The key's letter case does not matter. The last two entries name no usable port and must not
    // upset the load; port 1 has no entry and keeps its built-in path.
    LoadOnly("[PORTS]\r\ncom2 = /dev/ttyACM0\r\nCOM300 = /dev/x\r\nCOMx = /dev/y\r\n");
    EXPECT_EQ(serial::DevicePathForPort(2), "/dev/ttyACM0");
    EXPECT_EQ(serial::DevicePathForPort(1), "/dev/ttyS0");
}

} // namespace
