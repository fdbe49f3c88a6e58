// The RS-232 transfer mode selector: recorder controls and the IN0 function by firmware version, on the
// tool identified against the simulator.
#include "support/tool_fixture.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

struct ModeCase {
    const char* name;
    int firmware;
    std::vector<int> choices; // the user's choices, in order
    bool timingDimmed;        // increment time and sample count
    bool recorderDimmed;      // START, file selection, stop, file name
    int in0;                  // IN0 function selector afterwards
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferMode : public ToolFixture, public testing::WithParamInterface<ModeCase> {};

constexpr int kExtInputMode = 3; // Ext.-Input-Mode in the sensor's RAM

void ExpectRecorderControls(bool timingDimmed, bool recorderDimmed) {
    const Ui::RecorderPanel& form = RecorderForm();
    for (QWidget* timing :
         {static_cast<QWidget*>(form.incrementInput), static_cast<QWidget*>(form.sampleCountInput)})
        EXPECT_EQ(!timing->isEnabled(), timingDimmed) << timing->objectName().toStdString();
    for (QWidget* control : {static_cast<QWidget*>(form.startButton), static_cast<QWidget*>(form.fileButton),
                             static_cast<QWidget*>(form.stopButton), static_cast<QWidget*>(form.fileNameBox)})
        EXPECT_EQ(!control->isEnabled(), recorderDimmed) << control->objectName().toStdString();
}

TEST_P(TransferMode, ChoiceSetsTheRecorderControlsAndTheIn0Function) {
    const ModeCase& c = GetParam();
    std::vector<std::string> args = {"--firmware-version", std::to_string(c.firmware), "--param",
                                     "ram:0:10=" + std::to_string(kExtInputMode)};
    // A camera model: its profile lists all four modes with firmware 3.14 and above.
    if (c.firmware >= 314)
        args.insert(args.end(), {"--firmware-text", "KORVA-DUO-F1-KN-R2 V3.15", "--family", "4",
                                 "--model-code", "10522", "--max-pixel", "4096"});
    StartTool(args);
    ASSERT_EQ(W().sensor.profile().firmwareVersion, c.firmware);
    ASSERT_EQ(W().sensor.params().para0.extInputMode, kExtInputMode);
    for (int choice : c.choices)
        Choose(RecorderForm().transferModeSelector, choice);

    ExpectRecorderControls(c.timingDimmed, c.recorderDimmed);
    EXPECT_EQ(tk::GetCtrlInt(SignalForm().externalInputSelector), c.in0);
    EXPECT_EQ(W().sensor.params().para1.rs232Mode, 0)
        << "the parameter set takes the mode only when it is collected";
    EXPECT_EQ(W().sensor.params().para0.extInputMode, kExtInputMode);
}

INSTANTIATE_TEST_SUITE_P(
    , TransferMode,
    testing::Values(ModeCase{"new3ByteTriggerDimsAllAndTriggersIn0", 315, {2}, true, true, 1},
                    ModeCase{"newContinuousDimsAllAndRestoresIn0", 315, {2, 3}, true, true, kExtInputMode},
                    ModeCase{"newTriggeredRecordingDimsOnlyTiming", 315, {1}, true, false, 1},
                    ModeCase{"newStaticAfterContinuousEnablesAll", 315, {3, 0}, false, false, kExtInputMode},
                    ModeCase{"firmware314CountsAsNew", 314, {2}, true, true, 1},
                    ModeCase{"oldContinuousDimsAllAndRestoresIn0", 312, {1, 2}, true, true, kExtInputMode},
                    ModeCase{"oldTriggeredRecordingDimsOnlyTiming", 313, {1}, true, false, 1},
                    ModeCase{"oldStaticAfterContinuousEnablesAll", 312, {2, 0}, false, false, kExtInputMode}),
    [](const testing::TestParamInfo<ModeCase>& tested) { return std::string(tested.param.name); });

// The mode shown changes without the user's choice: a GET from the sensor, or a new connection. The recorder
// controls follow the mode shown, whichever the user chose before.
struct ShownModeCase {
    const char* name;
    int sensorMode;      // RS-232-Mode in the sensor's RAM
    int userChoice;      // the user's choice before
    bool reconnect;      // TRY TO CONNECT instead of GET
    bool timingDimmed;   // increment time and sample count
    bool recorderDimmed; // START, file selection, stop, file name
};
void PrintTo(const ShownModeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShownTransferMode : public ToolFixture, public testing::WithParamInterface<ShownModeCase> {};

TEST_P(ShownTransferMode, RecorderControlsFollowTheModeShown) {
    const ShownModeCase& c = GetParam();
    StartTool({"--param", "ram:1:2=" + std::to_string(c.sensorMode)});
    Choose(RecorderForm().transferModeSelector, c.userChoice);
    if (c.reconnect) {
        QTest::mouseClick(MainForm().connectButton, Qt::LeftButton);
        QTest::mouseClick(ConnectionForm().tryToConnectButton, Qt::LeftButton);
    } else {
        ClickAndWait(MainForm().getButton);
    }
    ASSERT_TRUE(WaitForOperations());
    ASSERT_EQ(tk::GetCtrlInt(RecorderForm().transferModeSelector), c.sensorMode);
    ExpectRecorderControls(c.timingDimmed, c.recorderDimmed);
}

INSTANTIATE_TEST_SUITE_P(
    , ShownTransferMode,
    testing::Values(ShownModeCase{"getStaticAfterContinuous", 0, 2, false, false, false},
                    ShownModeCase{"getStaticAfterTriggered", 0, 1, false, false, false},
                    ShownModeCase{"getContinuousAfterStatic", 2, 0, false, true, true},
                    ShownModeCase{"getTriggeredAfterContinuous", 1, 2, false, true, false},
                    ShownModeCase{"reconnectStaticAfterContinuous", 0, 2, true, false, false}),
    [](const testing::TestParamInfo<ShownModeCase>& tested) { return std::string(tested.param.name); });

} // namespace
