// The application shell with real panels on the offscreen platform: start-up state, dependent controls,
// the main panel's own events, page switching and shut-down.
#include "support/tool_fixture.h"

#include "gui/shell/control_refresh.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/user_paths.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"

#include <QAbstractButton>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <qcustomplot.h>

#include <fstream>

namespace {

// Brings up the tool's real panels and compares what the toolkit reports about them with the
// expected state. Some tests stop after LoadOnly, others go through StartTool with or without a
// simulated sensor, and then click, resize or close as a user would. DependentRule is driven by a
// table: it sets one selector and a firmware version, refreshes the controls and looks at one
// target. Two tests run the event loop itself, so the timers that close the window and guard
// against a hang have to be set before the loop starts.
class ShellTest : public ToolFixture {};

TEST_F(ShellTest, StartupStateAndTheEvaluationGraphMarks) {
    LoadOnly();
    EXPECT_EQ(W().sensor.portNumber(), 1);
    EXPECT_EQ(W().sensor.baudIndex(), 1);
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_EQ(W().params.memoryTarget, MEMORY_RAM);
    EXPECT_EQ(W().sensor.profile().maxPixel, 4096);
    EXPECT_EQ(W().sensor.profile().modelCode, 80);
    EXPECT_EQ(W().shell.settingsPath, ProgramDir() + "/QZ-Vador.ini");
    EXPECT_EQ(tk::GetCtrlString(RecorderForm().fileNameBox), ProgramDir() + "/RECORD.DAT");

    // Cursors are numbered from 1, the array from 0. Cursor 1 stands at 512, the other two at 1
    // and 1024.
    const double expected[][2] = {{512, 1.0}, {1, 1.0}, {1024, 1.0}};
    for (int cursor = 1; cursor <= 3; ++cursor) {
        double x = -1, y = -1;
        ASSERT_TRUE(tk::GetGraphCursor(MainForm().evaluationGraph, cursor, &x, &y));
        EXPECT_EQ(x, expected[cursor - 1][0]) << "cursor " << cursor;
        EXPECT_EQ(y, expected[cursor - 1][1]);
    }
    // The one band reaches 100 to either side of cursor 1: 512 - 100 = 412 and 512 + 100 = 612.
    const auto rects = tk::GraphRectangles(MainForm().evaluationGraph);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x1, 412);
    EXPECT_EQ(rects[0].x2, 612);
    EXPECT_EQ(rects[0].y1, 0.0);
    EXPECT_EQ(rects[0].y2, 0.25);
    EXPECT_EQ(rects[0].fillColor, 0x00FF00u);

    // Each position entry is expected to hold its own index, and both threshold arrays to lie at
    // 102; single elements are sampled, the last one included.
    EXPECT_EQ(W().video.videoPointPositions[1023], 1023.0);
    EXPECT_EQ(W().video.videoThresholdLine[0], 102);
    EXPECT_EQ(W().video.videoThresholdLine[1023], 102);
    EXPECT_EQ(W().video.sensorThresholdCurve[500], 102);
}

TEST_F(ShellTest, HeaderTextsAndEvaluationGraphLabelsStandClearOfEachOther) {
    LoadOnly();
    QWidget* panel = MainForm().banner->parentWidget();
    const QLabel* name = nullptr;
    // The name label is found by its text. Changing the program's title therefore ends the test at
    // the null check below.
    for (const QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == "KORVA-QZ-Vador")
            name = l;
    ASSERT_NE(name, nullptr);
    const tk::Rect version = tk::GetCtrlRect(W().shell.mainPanel, W().shell.versionLabel);
    // QRect::right() is the last column inside the label, left + width - 1, so a greater left edge
    // means that the two share no column.
    EXPECT_GT(version.left, name->geometry().right()) << "the version touches the program name";
    EXPECT_EQ(version.top, 42);

    QCustomPlot* graph = MainForm().evaluationGraph;
    ASSERT_NE(graph, nullptr);
    graph->setViewport(graph->rect()); // the panel is not shown: lay the graph out at its own size
    graph->replot();
    // QCustomPlot works out its ticks during a replot, so they are read only after the one above
    // has used the new viewport.
    const QVector<double> ticks = graph->yAxis->tickVector();
    ASSERT_GE(ticks.size(), 2) << "0 and 1 are labelled";
    const int labelHeight = QFontMetrics(graph->yAxis->tickLabelFont()).height();
    // Pixel rows grow downwards while values grow upwards, hence the absolute distance.
    // Neighbouring labels need at least one text height between their ticks; the check for two
    // ticks above makes sure that at least one pair is compared.
    for (qsizetype i = 1; i < ticks.size(); ++i)
        EXPECT_GE(std::abs(graph->yAxis->coordToPixel(ticks[i]) - graph->yAxis->coordToPixel(ticks[i - 1])),
                  labelHeight)
            << "labels " << ticks[i - 1] << " and " << ticks[i] << " overlap";
}

TEST_F(ShellTest, WithoutSettingsFileThePortControlShowsOne) {
    LoadOnly();
    EXPECT_EQ(tk::GetCtrlInt(ConnectionForm().portNumberInput), 1);
}

TEST_F(ShellTest, DependentControlsWithoutASensor) {
    // No sensor can be identified here, so the firmware version stays 0 and the connection panel
    // is expected to be open further down.
    StartTool({}, false);
    QWidget* const main = W().shell.mainPanel;
    // Firmware 0: the internal-trigger controls are dimmed.
    EXPECT_TRUE(tk::IsCtrlDimmed(EvaluationForm().internalTriggerSelector));
    EXPECT_TRUE(tk::IsCtrlDimmed(EvaluationForm().triggerPixelInput));
    EXPECT_TRUE(tk::IsCtrlDimmed(MainForm().triggerPixelsDisplay));
    EXPECT_FALSE(tk::IsCtrlDimmed(SignalForm().externalInputSelector));
    EXPECT_EQ(tk::GetCtrlTooltip(W().shell.versionLabel), "Build-Date: 24/May/13");
    // Both boxes start hidden at the same spot, so showing one means hiding the other, or they
    // would cover each other.
    for (QWidget* ctrl : {MainForm().helpBox1, MainForm().helpBox2}) {
        EXPECT_FALSE(tk::IsCtrlVisible(ctrl));
        const tk::Rect r = tk::GetCtrlRect(main, ctrl);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 110);
    }
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox1), "HELPTEXT1");
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox2), "HELPTEXT2");
    EXPECT_FALSE(tk::IsCtrlVisible(ConnectionForm().helpBox));
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().helpBox), "HELPTEXT3");
    EXPECT_TRUE(tk::IsComboBox(ConnectionForm().networkAddressInput));
    EXPECT_FALSE(tk::IsComboDropDownVisible(ConnectionForm().networkAddressInput));
    // 0.1 has no exact binary form, so the value is compared with a small margin.
    EXPECT_NEAR(tk::GetCtrlDouble(MainForm().upperToleranceMmDisplay), 0.1, 1e-9);
    EXPECT_NEAR(tk::GetCtrlDouble(MainForm().lowerToleranceMmDisplay), 0.1, 1e-9);
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel1));
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.paraPanel2));
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.connectPanel)) << "the port did not open: the dialog says why";
    const tk::Rect page = tk::GetPanelRect(W().shell.paraPanel1);
    EXPECT_EQ(page.top, 105);
    EXPECT_EQ(page.left, 8);
    const tk::Rect dialog = tk::GetPanelRect(W().shell.connectPanel);
    EXPECT_EQ(dialog.top, 278);
    EXPECT_EQ(dialog.left, 336);
    const tk::Rect window = tk::GetPanelRect(main);
    EXPECT_EQ(window.width, 780);
    EXPECT_EQ(window.height, 548);
}

// One rule: with the selector at value and the given firmware, the target must be in the stated
// state. The flag visibility decides how dimmedOrVisible is read: false with visibility set means
// hidden, while false without it means enabled.
struct RuleCase {
    const char* name;
    const char* selector; // object names of the controls in the main window
    int value;
    std::uint16_t firmware;
    const char* target;
    bool dimmedOrVisible; // expected dimmed (or visible for the analog group)
    bool visibility;
};
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// The constructor runs before SetUp and the test body, so the short timeout already holds when the
// window is built.
class DependentRule : public ToolFixture, public testing::WithParamInterface<RuleCase> {
  protected:
    DependentRule() { replyTimeout_ = kShortTimeout; } // no sensor answers the auto threshold's video read
};

// The table holds names because no widget exists yet when it is built. The search goes through all
// levels below the main panel and gives null for an unknown name, which the test body asserts
// against.
QWidget* Named(const char* objectName) {
    return W().shell.mainPanel->findChild<QWidget*>(objectName);
}

TEST_P(DependentRule, FollowsTheSelectorAndTheFirmware) {
    const RuleCase& c = GetParam();
    LoadOnly();
    // There is no sensor to report a firmware version, so the test writes one into the profile
    // before the refresh reads it.
    EditProfile([&](ProfileState& p) { p.firmwareVersion = c.firmware; });
    ASSERT_TRUE(Named(c.selector) && Named(c.target));
    // The mode as a set shown with it leaves the page (a choice of the user's has its own rule applied at
    // once): the selector shows it, and so the rules see it.
    ShowInControl(Named(c.selector), c.value);
    RefreshDependentControls(W());
    if (c.visibility)
        EXPECT_EQ(tk::IsCtrlVisible(Named(c.target)), c.dimmedOrVisible);
    else
        EXPECT_EQ(tk::IsCtrlDimmed(Named(c.target)), c.dimmedOrVisible);
}

// Where a rule depends on the firmware, cases sit on both sides of its limit. The power slider is
// dimmed at 314 but not at 313. The curve switch is still dimmed at 310 and enabled at 311, so
// that limit is exclusive. 318 lies above all of these limits and is used where the firmware is
// not the point.
INSTANTIATE_TEST_SUITE_P(
    Rules, DependentRule,
    testing::Values(
        RuleCase{"toleranceModeDimsUpper", "toleranceModeSelector", 5, 318, "upperToleranceInput", true,
                 false},
        RuleCase{"toleranceModeZeroEnablesLower", "toleranceModeSelector", 0, 318, "lowerToleranceInput",
                 false, false},
        RuleCase{"analogOutShowsReset", "analogOutModeSelector", 1, 318, "resetButton", true, true},
        RuleCase{"analogOutOffHidesGroup", "analogOutModeSelector", 0, 318, "analogOutDisplay", false, true},
        RuleCase{"fixedThresholdDimsSave", "thresholdModeSelector", 0, 318, "saveThresholdButton", true,
                 false},
        RuleCase{"autoThresholdEnablesSave", "thresholdModeSelector", 1, 318, "saveThresholdButton", false,
                 false},
        RuleCase{"autoThresholdCurveSwitchAbove310", "thresholdModeSelector", 1, 311, "curveSwitchSelector",
                 false, false},
        RuleCase{"autoThresholdCurveSwitchStaysAt310", "thresholdModeSelector", 1, 310, "curveSwitchSelector",
                 true, false},
        RuleCase{"powerModeDimsSliderFrom314", "powerModeSelector", 1, 314, "powerSlider", true, false},
        RuleCase{"powerModeKeepsSliderBelow314", "powerModeSelector", 1, 313, "powerSlider", false, false},
        RuleCase{"internalTriggerOffDimsPixels", "internalTriggerSelector", 0, 318, "triggerPixelInput", true,
                 false},
        RuleCase{"internalTriggerOnEnablesPixelsFrom316", "internalTriggerSelector", 1, 316,
                 "triggerPixelInput", false, false},
        RuleCase{"firmwareBelow316DimsTriggerDisplay", "internalTriggerSelector", 1, 315,
                 "triggerPixelsDisplay", true, false},
        RuleCase{"rs232StaticEnablesIncrement", "transferModeSelector", 0, 318, "incrementInput", false,
                 false},
        RuleCase{"rs232TriggeredDimsIncrement", "transferModeSelector", 1, 318, "incrementInput", true,
                 false}),
    [](const testing::TestParamInfo<RuleCase>& tested) { return std::string(tested.param.name); });

TEST_F(ShellTest, PageButtonClickedTwiceStaysOnAndShowsItsPage) {
    StartTool({}, false);
    QWidget* main = W().shell.mainPanel;
    auto* para2 = qobject_cast<QAbstractButton*>(MainForm().signalPageButton);
    ASSERT_TRUE(main && para2);
    main->show();
    QTest::mouseClick(para2, Qt::LeftButton);
    EXPECT_TRUE(para2->isChecked());
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel2));
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.paraPanel1));
    EXPECT_EQ(tk::GetCtrlInt(MainForm().evaluationPageButton), 0);
    // An ordinary checkable button would switch itself off on the second click; a page button has
    // to stay on, or no page would be marked as shown.
    QTest::mouseClick(para2, Qt::LeftButton);
    EXPECT_TRUE(para2->isChecked());
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.paraPanel2));
    for (QWidget* button : {MainForm().calibrationPageButton, MainForm().recorderPageButton}) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(tk::GetCtrlInt(button), 1);
        EXPECT_EQ(tk::GetCtrlInt(MainForm().signalPageButton), 0);
        EXPECT_FALSE(tk::IsPanelVisible(W().shell.paraPanel2));
    }
    // The recorder button was the last one clicked in the loop, so its panel is up and the
    // calibration panel, opened one step earlier, has gone again.
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.recorderPanel));
    EXPECT_FALSE(tk::IsPanelVisible(W().shell.calibPanel));
}

TEST_F(ShellTest, RightDoubleClickRestoresTheWindowSize) {
    StartTool({}, false);
    // Height comes first: 700 high and 1000 wide, both above the design size.
    tk::SetPanelSize(W().shell.mainPanel, 700, 1000); // the design size is the smallest
    const int resized = tk::GetPanelRect(W().shell.mainPanel).width;
    // Without a changed width the checks below would prove nothing, so the test ends here if the
    // resize had no effect.
    ASSERT_NE(resized, 780);
    QTest::mouseDClick(W().shell.paraPanel1, Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(tk::GetPanelRect(W().shell.mainPanel).width, resized)
        << "a page's background is not the window's";
    QWidget* main = W().shell.mainPanel;
    // x = 5 lies left of the pages, which start at 8, so the click lands on the window's own
    // background.
    QTest::mouseDClick(main, Qt::RightButton, Qt::NoModifier, QPoint(5, 540 / 2));
    const tk::Rect r = tk::GetPanelRect(W().shell.mainPanel);
    EXPECT_EQ(r.width, 780);
    EXPECT_EQ(r.height, 548);
}

// A right double-click on a control is the control's, also where the control takes none itself.
TEST_F(ShellTest, RightDoubleClickOnAControlKeepsTheWindowSize) {
    StartTool({}, false);
    // Shown by hand, so that the group can be clicked without choosing an analog mode first.
    tk::SetCtrlVisible(MainForm().analogGroup, true);
    for (QWidget* control : std::initializer_list<QWidget*>{
             MainForm().banner, MainForm().logo, MainForm().output1Lamp, MainForm().analogGroup,
             MainForm().measuredValueDisplay, MainForm().rollGraph, MainForm().sendButton}) {
        // The size is set afresh for each control, so one that wrongly restores 780 does not spoil
        // the check of the next.
        tk::SetPanelSize(W().shell.mainPanel, 600, 900);
        QTest::mouseDClick(control, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
        EXPECT_EQ(tk::GetPanelRect(W().shell.mainPanel).width, 900) << control->objectName().toStdString();
    }
}

TEST_F(ShellTest, ResizeGivesTheRollGraphItsSixTraceColours) {
    StartTool({}, false);
    tk::SetPanelSize(W().shell.mainPanel, 600, 800);
    // Runs the event loop for a moment, so that work the resize has queued is done before the
    // traces are read.
    QTest::qWait(20);
    EXPECT_EQ(tk::GetStripTraces(MainForm().rollGraph), 6);
    const std::uint32_t colors[] = {0x008000, 0x008000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000};
    for (int t = 1; t <= 6; ++t)
        EXPECT_EQ(tk::GetTraceColor(MainForm().rollGraph, t), colors[t - 1]) << "trace " << t;
}

TEST_F(ShellTest, ClosingTheMainWindowStopsLoopsSavesClosesThePortAndEndsTheLoop) {
    StartTool();
    ASSERT_TRUE(serial::IsOpen(1));
    // The tool starts with live mode stopped. Switching it on first keeps the later
    // liveModeStopped check from passing on the start value.
    W().sensor.startLiveMode(false);
    QTimer::singleShot(50, TestScope(), [] { W().shell.mainPanel->close(); });
    // If closing the window did not end the loop, this would end it with 99, and the test would
    // fail on the exit code instead of hanging.
    QTimer::singleShot(5000, TestScope(),
                       [] { tk::QuitUserInterface(99); }); // guard: the close must end the loop
    EXPECT_EQ(tk::RunUserInterface(), 0);
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_FALSE(serial::IsOpen(1));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(SettingsPath())));
}

// The program's entry shows the window before the start-up identification: while the echo is awaited the
// window is served, the controls that would talk to the sensor or reopen the port are dimmed, and closing
// the window ends it all.
TEST_F(ShellTest, WindowIsShownAndServedWhileTheStartUpIdentificationWaits) {
    // The simulator is told to stay silent, so the start-up identification is still waiting when
    // the timer looks at the window 200 ms later.
    sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--silent"});
    ASSERT_TRUE(sim_->started()) << sim_->error();
    // Only the window object is made here. StartTool would do the start-up that RunApplication is
    // meant to do in this test.
    NewWindow();
    std::ofstream(ProgramDir() + "/" + kPortableMarker) << "";
    // The settings must be on disk before RunApplication reads them. The map leads COM1, the
    // default port, to the simulator's link.
    std::ofstream(SettingsPath(), std::ios::binary) << "[PORTS]\r\nCOM1 = " + sim_->linkPath() + "\r\n";
    // The snapshot is taken inside the running loop and checked after it, because this state no
    // longer exists once the window has closed.
    struct {
        bool shown = false, waiting = false, sensorControlsDimmed = false, tryDimmed = false;
    } during;
    QTimer::singleShot(200, TestScope(), [&during] {
        during.shown = tk::IsPanelVisible(W().shell.mainPanel);
        // A count above zero shows that the identification had not finished when the snapshot was
        // taken; without that the dimmed controls would mean little.
        during.waiting = W().operationsRunning > 0;
        during.sensorControlsDimmed =
            tk::IsCtrlDimmed(MainForm().runButton) && tk::IsCtrlDimmed(MainForm().videoButton);
        during.tryDimmed = tk::IsCtrlDimmed(ConnectionForm().tryToConnectButton);
        // Closes the window while the identification is still pending, the case in which an
        // operation could outlive its window.
        W().shell.mainPanel->close();
    });
    bool guardFired = false;
    QTimer::singleShot(10000, TestScope(), [&guardFired] {
        guardFired = true;
        tk::QuitUserInterface(99);
    });
    EXPECT_EQ(RunApplication(W()), 0);
    EXPECT_FALSE(guardFired) << "closing the window ended the loop";
    EXPECT_TRUE(during.shown);
    EXPECT_TRUE(during.waiting) << "the echo was still awaited";
    EXPECT_TRUE(during.sensorControlsDimmed);
    EXPECT_TRUE(during.tryDimmed);
    EXPECT_FALSE(serial::IsOpen(1));
    // The loop's end alone does not show that the waiting identification has ended too, so this
    // waits for it.
    EXPECT_TRUE(WaitForOperations()) << "nothing runs on after the window has gone";
}

TEST_F(ShellTest, ShutdownDiscardsEveryPanel) {
    StartTool({}, false);
    // Both pointers are kept from before the shutdown, which sets the main panel's member to null.
    QWidget* const main = W().shell.mainPanel;
    QWidget* const page = W().shell.paraPanel1;
    ShutdownApplication(W());
    started_ = false;
    EXPECT_TRUE(tk::GetPanelCtrls(main).empty()) << "the toolkit no longer knows the main panel";
    EXPECT_TRUE(tk::GetPanelCtrls(page).empty()) << "nor its pages";
    EXPECT_EQ(W().shell.mainPanel, nullptr);
}

} // namespace
