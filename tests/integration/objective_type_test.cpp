// The objective type of camera models: the right double-click toggle on the model text, the change command
// with its texts and time-out, and the evaluation graph's range reset.
#include "live_mode_fixture.h"

#include <QPlainTextEdit>

#include <string>

namespace {

// Fixture for tests that need a camera model: it adds the simulator arguments that make the sensor
// identify itself as one, and the steps that reach the objective controls on the calibration page.
// Those controls start hidden, so a test starts the tool, opens the calibration page and right
// double-clicks the text box before it uses them. The two parameterized suites below derive from
// it.
class ObjectiveType : public LiveModeFixture {
  protected:
    // The list is built once and lives until the program ends, so the returned reference stays
    // valid. Family 4 is what the toggle test finds again as length resolution code 4 in the
    // profile.
    static const std::vector<std::string>& CameraSensor() {
        static const std::vector<std::string> args = {"--firmware-text", "KORVA-DUO-F1-KN-R2 V3.15",
                                                      "--family",        "4",
                                                      "--model-code",    "10522",
                                                      "--max-pixel",     "4096"};
        return args;
    }
    // Reports the selector's state for both controls. If the button differs, the check records a
    // failure but the selector's state is still returned, so the calling test runs on.
    static bool ObjectiveControlsVisible() {
        const bool selector = tk::IsCtrlVisible(CalibrationForm().objectiveTypeSelector);
        EXPECT_EQ(tk::IsCtrlVisible(CalibrationForm().objectiveChangeButton), selector) << "they go together";
        return selector;
    }
    // A failed assertion here leaves only this helper, not the test that called it. The click goes
    // to the viewport because that is the child of a scroll area which receives its mouse events.
    static void RightDoubleClickInfoBox() {
        auto* box = qobject_cast<QPlainTextEdit*>(CalibrationForm().stepsTextBox);
        ASSERT_NE(box, nullptr);
        QTest::mouseDClick(box->viewport(), Qt::RightButton);
        Pump(0.05); // the event queue settles; QTest stamps the next click a double-click interval later
    }
};

// The flag picks both the simulated sensor and the visibility sequence expected from it.
struct ToggleCase {
    const char* name;
    bool camera;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjectiveToggle : public ObjectiveType, public testing::WithParamInterface<ToggleCase> {};

TEST_P(ObjectiveToggle, RightDoubleClicksShowHideAndShowOnlyWithACameraProfile) {
    StartTool(GetParam().camera ? CameraSensor() : std::vector<std::string>{});
    QTest::mouseClick(MainForm().calibrationPageButton, Qt::LeftButton);
    // Confirms that the intended profile is loaded; otherwise the laser case could pass for the
    // wrong reason.
    ASSERT_EQ(W().sensor.profile().lengthResolutionCode, GetParam().camera ? 4 : 1);
    // The sequence below counts from hidden controls: with a camera, clicks one to three give
    // shown, hidden, shown.
    ASSERT_FALSE(ObjectiveControlsVisible());
    std::vector<bool> seen;
    for (int i = 0; i < 3; ++i) {
        RightDoubleClickInfoBox();
        seen.push_back(ObjectiveControlsVisible());
    }
    const std::vector<bool> expected =
        GetParam().camera ? std::vector<bool>{true, false, true} : std::vector<bool>{false, false, false};
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectiveToggle,
                         testing::Values(ToggleCase{"camera_profile", true},
                                         ToggleCase{"laser_profile", false}));

TEST_F(ObjectiveType, ChangeSendsTheChosenTypeWithItsTexts) {
    StartTool(CameraSensor());
    QTest::mouseClick(MainForm().calibrationPageButton, Qt::LeftButton);
    RightDoubleClickInfoBox();
    Choose(CalibrationForm().objectiveTypeSelector, 6);
    // Marked after start-up and page change, so the checks below see only frames caused by the
    // button.
    sim_->markLog();
    // Press and release are sent separately so that the announcement can be read before the
    // command's result replaces it.
    QTest::mousePress(CalibrationForm().objectiveChangeButton, Qt::LeftButton);
    EXPECT_EQ(Status(), "Change macro-objective-type...");
    EXPECT_TRUE(sim_->receivedFrames().empty()) << "the press only announces the change";
    QTest::mouseRelease(CalibrationForm().objectiveChangeButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForOperations());
    const auto frames = FramesWithCommand(frame::CMD_OBJECTIVE);
    ASSERT_EQ(frames.size(), 1u);
    // Word 0 is the sync word, word 1 the command and word 2 its argument, here the chosen type 6.
    EXPECT_EQ(frame::WordAt(frames[0].data(), 2), 6);
    EXPECT_EQ(Status(), "Macro-objective-type change successful!");
    EXPECT_EQ(tk::GetTextBoxLine(CalibrationForm().stepsTextBox, 0), "-------- KORVA-DUO-F1-KN-R2 --------")
        << "the profile of the identified model stays";
}

TEST_F(ObjectiveType, UnansweredChangeEndsRunMode) {
    replyTimeout_ = kShortTimeout;
    // The sensor of CameraSensor() with one more option, which leaves the objective command
    // unanswered.
    StartTool({"--firmware-text", "KORVA-DUO-F1-KN-R2 V3.15", "--family", "4", "--model-code", "10522",
               "--max-pixel", "4096", "--ignore-command", std::to_string(frame::CMD_OBJECTIVE)});
    QTest::mouseClick(MainForm().calibrationPageButton, Qt::LeftButton);
    RightDoubleClickInfoBox();
    // The change runs as an operation of the window; Run returns when it and run mode have ended.
    Run(
        0.3, [&] { QTest::mouseClick(CalibrationForm().objectiveChangeButton, Qt::LeftButton); }, false);
    EXPECT_EQ(Status(), "Timeout-RS-232...");
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_FALSE(Dimmed(MainForm().runButton)) << "run mode has ended";
}

// The maximum is the upper end expected on the evaluation graph's X axis after the reset.
struct RangeCase {
    const char* name;
    bool withSensor;
    double maximum;
};
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class GraphReset : public ObjectiveType, public testing::WithParamInterface<RangeCase> {};

TEST_P(GraphReset, SetsTheEvaluationAxisAndEmptiesTheGraph) {
    if (GetParam().withSensor)
        StartTool({"--range-word", "2048", "--max-pixel", "4096"});
    else
        StartTool({}, false); // no hardware information: RangeWord 0, MaxPixel 4096
    // Something must be drawn beforehand, or the empty graph after the reset would prove nothing.
    ASSERT_FALSE(tk::GraphRectangles(MainForm().evaluationGraph).empty()) << "the start-up band";
    QTest::mouseClick(MainForm().calibrationPageButton, Qt::LeftButton);
    // The pointer is tested because the case without a sensor may have no simulator to ask.
    if (sim_)
        sim_->markLog();
    QTest::mouseClick(CalibrationForm().graphRangeResetButton, Qt::LeftButton);
    double lo = 0.0, hi = 0.0;
    tk::GetAxisRange(MainForm().evaluationGraph, tk::AXIS_X, &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, GetParam().maximum);
    EXPECT_TRUE(tk::GraphRectangles(MainForm().evaluationGraph).empty());
    EXPECT_EQ(tk::GraphPlotCount(MainForm().evaluationGraph), 0);
    if (sim_) {
        EXPECT_TRUE(sim_->receivedFrames().empty()) << "nothing is exchanged with the sensor";
    }
}

// In the first case the range word 2048 differs from MaxPixel 4096, so an axis ending at 4096
// would show that the wrong one was used. In the second the range word is 0 and the axis runs from
// 1 to 4096.
INSTANTIATE_TEST_SUITE_P(Cases, GraphReset,
                         testing::Values(RangeCase{"range_word_2048", true, 2048.0},
                                         RangeCase{"range_word_0_falls_back_to_max_pixel", false, 4096.0}));

} // namespace
