// Right-click help: placement beside the control, toggling, the boxes hiding on a click, texts by model.
#include "support/tool_fixture.h"

#include "gui/params/help_texts.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"

#include <QTest>
#include <QWidget>

namespace {

// Checks the right-click help across the tool's panels: which of three boxes opens, where it is
// placed, when it hides again and which text it carries. Single tests cover the placement rules
// and the toggling, and a table then sends one right click to each listed control on its own
// panel. Two boxes belong to the main panel and one to the connection dialog, and their visibility
// carries over from click to click within a test. A test that depends on a hidden box therefore
// has to hide it first.
class Help : public ToolFixture {
  protected:
    // GoogleTest calls this before each test, including each row of the parameterized suite
    // derived from this class, so no box state passes from one test to the next.
    void SetUp() override { StartTool({}, false); }
    static void RightClick(QWidget* control) { QTest::mouseClick(control, Qt::RightButton); }
    // Gives the position in main panel coordinates. A control on a page is measured against that
    // page, so expectations for it must add the page's own offset. The connection dialog's box is
    // measured against the dialog instead.
    static tk::Rect Box(QWidget* box) { return tk::GetCtrlRect(W().shell.mainPanel, box); }
    static bool Visible(QWidget* box) { return tk::IsCtrlVisible(box); }
};

TEST_F(Help, RightClickShowsTheBoxBesideThePageControlAndASecondHidesIt) {
    QWidget* const p1 = W().shell.paraPanel1;
    const tk::Rect page = tk::GetPanelRect(p1);
    const tk::Rect c = tk::GetCtrlRect(W().shell.paraPanel1, EvaluationForm().evaluationModeSelector);
    RightClick(EvaluationForm().evaluationModeSelector);
    ASSERT_TRUE(Visible(MainForm().helpBox1));
    // The box starts 20 to the right of the control's right edge and 10 above its top. With a page
    // at 400 and a control at 30 that is 120 wide, the left edge would be 400 + 30 + 120 + 20 =
    // 570.
    EXPECT_EQ(Box(MainForm().helpBox1).left, page.left + c.left + c.width + 20);
    EXPECT_EQ(Box(MainForm().helpBox1).top, page.top + c.top - 10);
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox1),
              "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the KORVA-sensor.");
    RightClick(EvaluationForm().evaluationModeSelector);
    EXPECT_FALSE(Visible(MainForm().helpBox1));
}

TEST_F(Help, RightClickOnAnotherControlMovesTheVisibleBoxToIt) {
    QWidget* const p1 = W().shell.paraPanel1;
    RightClick(EvaluationForm().evaluationModeSelector);
    // The box is already open for another control, so this click must move it and change its text,
    // not close it as a second click on the same control would.
    RightClick(EvaluationForm().polaritySelector);
    ASSERT_TRUE(Visible(MainForm().helpBox1));
    const tk::Rect c = tk::GetCtrlRect(W().shell.paraPanel1, EvaluationForm().polaritySelector);
    EXPECT_EQ(Box(MainForm().helpBox1).top, tk::GetPanelRect(p1).top + c.top - 10);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // text starts with this heading.
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox1).rfind("POLARITY:", 0), 0u);
    RightClick(EvaluationForm().polaritySelector);
    EXPECT_FALSE(Visible(MainForm().helpBox1));
    // A box hidden by a click on it shows again on the next right click on the same control.
    RightClick(EvaluationForm().polaritySelector);
    QTest::mouseClick(MainForm().helpBox1, Qt::LeftButton);
    // The last control clicked is still the same one, so remembering the control alone would make
    // this look like a closing click. The box's actual visibility has to count as well.
    RightClick(EvaluationForm().polaritySelector);
    EXPECT_TRUE(Visible(MainForm().helpBox1));
}

TEST_F(Help, AverageUsesTheSecondBoxWhileTheFirstStays) {
    RightClick(EvaluationForm().evaluationModeSelector);
    // The average selector opens the second box, so the first one neither moves nor closes and
    // both are visible together.
    RightClick(EvaluationForm().averageSelector);
    EXPECT_TRUE(Visible(MainForm().helpBox1));
    EXPECT_TRUE(Visible(MainForm().helpBox2));
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox2).substr(0, 8), "AVERAGE:");
}

TEST_F(Help, ClickOnAVisibleBoxHidesIt) {
    RightClick(EvaluationForm().evaluationModeSelector);
    ASSERT_TRUE(Visible(MainForm().helpBox1));
    // Clicks near the top left corner, whereas the default position used elsewhere is the widget's
    // centre.
    QTest::mouseClick(MainForm().helpBox1, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(Visible(MainForm().helpBox1));
}

TEST_F(Help, EvaluationEndPlacesItsBoxToTheLeft) {
    const tk::Rect c = tk::GetCtrlRect(W().shell.mainPanel, MainForm().evalEndInput);
    RightClick(MainForm().evalEndInput);
    // The control's width is subtracted, not added, and the box's own width plays no part: a
    // control at 700 that is 60 wide puts the box at 700 - 60 - 100 = 540. The control lies
    // directly on the main panel, so no page offset is added.
    EXPECT_EQ(Box(MainForm().helpBox1).left, c.left - c.width - 100);
    EXPECT_EQ(Box(MainForm().helpBox1).top, c.top - 20);
}

TEST_F(Help, SpecialPlacements) {
    QWidget* const p2 = W().shell.paraPanel2;
    // This rectangle serves both halves of the test. The recorder's box is also expected relative
    // to the second parameter page, not to the recorder panel.
    const tk::Rect page = tk::GetPanelRect(p2);
    tk::HidePanel(W().shell.paraPanel1);
    tk::DisplayPanel(p2);
    const tk::Rect teach = tk::GetCtrlRect(W().shell.paraPanel2, SignalForm().teachButton);
    RightClick(SignalForm().teachButton);
    EXPECT_EQ(Box(MainForm().helpBox1).left, page.left + teach.left + 100) << "teach adds 100, not its width";

    QWidget* const rec = W().shell.recorderPanel;
    tk::DisplayPanel(rec);
    const tk::Rect mode = tk::GetCtrlRect(rec, RecorderForm().transferModeSelector);
    RightClick(RecorderForm().transferModeSelector);
    // With a selector 150 wide the box lands at page.left + 180, wherever the selector sits
    // horizontally.
    EXPECT_EQ(Box(MainForm().helpBox2).left, page.left + mode.width + 30)
        << "the width without the left edge";
    // Here the box sits 10 below the control's top, while the usual placement is 10 above it.
    EXPECT_EQ(Box(MainForm().helpBox2).top, page.top + mode.top + 10);
}

TEST_F(Help, AllThreeGraphsPlaceTheirBoxByTheRollGraph) {
    const tk::Rect roll = tk::GetCtrlRect(W().shell.mainPanel, MainForm().rollGraph);
    for (QCustomPlot* graph : {MainForm().rollGraph, MainForm().videoGraph, MainForm().spareGraph}) {
        tk::SetCtrlVisible(graph, true);
        // Hiding the box first makes sure that its visibility below results from this click and
        // not from the previous graph's.
        tk::SetCtrlVisible(MainForm().helpBox2, false);
        RightClick(graph);
        EXPECT_TRUE(Visible(MainForm().helpBox2)) << graph->objectName().toStdString();
        EXPECT_EQ(Box(MainForm().helpBox2).left, roll.left + 80);
        EXPECT_EQ(Box(MainForm().helpBox2).top, roll.top + 40);
    }
}

TEST_F(Help, ConnectionDialogButtonsUseTheThirdBox) {
    QWidget* const dlg = W().shell.connectPanel;
    tk::DisplayPanel(dlg);
    const tk::Rect b = tk::GetCtrlRect(dlg, ConnectionForm().discardButton);
    RightClick(ConnectionForm().discardButton);
    EXPECT_TRUE(tk::IsCtrlVisible(ConnectionForm().helpBox));
    const tk::Rect box = tk::GetCtrlRect(dlg, ConnectionForm().helpBox);
    // Both rectangles are relative to the dialog, so the offsets of 200 to the left and 65 upwards
    // apply directly, without a page offset.
    EXPECT_EQ(box.left, b.left - 200);
    EXPECT_EQ(box.top, b.top - 65);
}

// Every control with help, on its own panel: a right click shows its own text (its first line here) in its
// own box. Controls of two panels that share a name (ACCEPT, STOP) each show their panel's help or none.
struct HelpCase {
    // The object name, which is unique only together with the panel: acceptButton and stopButton
    // each appear twice in the table.
    const char* control;
    // A function instead of a widget pointer, because the table is built before any tool is
    // running. The panel is looked up only once the test body calls it.
    QWidget* (*panel)();
    int box;               // 1, 2: the main panel's boxes; 3: the connection dialog's
    const char* firstLine; // nullptr: the control has no help
};
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.control;
}

QWidget* MainPanel() {
    return W().shell.mainPanel;
}
QWidget* EvaluationPanel() {
    return W().shell.paraPanel1;
}
QWidget* SignalPanel() {
    return W().shell.paraPanel2;
}
QWidget* CalibrationPanel() {
    return W().shell.calibPanel;
}
QWidget* RecorderPanel() {
    return W().shell.recorderPanel;
}
QWidget* ConnectionPanel() {
    return W().shell.connectPanel;
}

// A row's position becomes part of its test name, so inserting a row renames the tests after it.
// The texts are compared verbatim, including case and spelling.
const HelpCase kHelpCases[] = {
    {"evaluationModeSelector", &EvaluationPanel, 1, "EVALUATION-MODE:"},
    {"toleranceModeSelector", &EvaluationPanel, 1, "TOLERANCE-MODE:"},
    {"internalTriggerSelector", &EvaluationPanel, 1, "INTERNAL-TRIGG-MODE:"},
    {"triggerPixelInput", &EvaluationPanel, 1, "MIN-TRIGGER-PIXEL:"},
    {"polaritySelector", &EvaluationPanel, 1, "POLARITY:"},
    {"averageSelector", &EvaluationPanel, 2, "AVERAGE:"},
    {"analogOutModeSelector", &EvaluationPanel, 1, "ANALOG-OUT:"},
    {"analogZoomSelector", &EvaluationPanel, 1, "ZOOM-MODE:"},
    {"upperToleranceInput", &EvaluationPanel, 1, "TOLERANCE-HIGH:"},
    {"lowerToleranceInput", &EvaluationPanel, 1, "TOLERANCE-LOW:"},
    {"hardwareModeSelector", &SignalPanel, 1, "HARDWARE OPERATION-MODE:"},
    {"externalInputSelector", &SignalPanel, 1, "TRIGGER-MODE:"},
    {"powerSlider", &SignalPanel, 1, "POWER:"},
    {"exposureTimeSlider", &SignalPanel, 1, "EXPOSURE-TIME [ms]:"},
    {"powerModeSelector", &SignalPanel, 1, "POWER-MODE:"},
    {"filterSelector", &SignalPanel, 1, "SMOOTH-VIDEO-SIGNAL:"},
    {"teachValueInput", &SignalPanel, 1, "TEACH-VALUE:"},
    {"videoThresholdSlider", &SignalPanel, 1, "V-THD:"},
    {"thresholdModeSelector", &SignalPanel, 1, "VIDEO-THD-MODE:"},
    {"saveThresholdButton", &SignalPanel, 1, "REFRESH V-THD:"},
    {"teachButton", &SignalPanel, 1, "TEACH-BUTTON:"},
    {"ccdOperationModeSwitch", &CalibrationPanel, 1, "CCD-OPERATION-MODE:"},
    {"acceptButton", &CalibrationPanel, 1, "Accept:"},
    {"step1Check", &CalibrationPanel, 1, "ACTIVATE WIDHT-CALIBRATION:"},
    {"exitButton", &CalibrationPanel, 1, "EXIT-CALIBRATION:"},
    {"transferModeSelector", &RecorderPanel, 2, "RS-232-MODE:"},
    {"stopButton", &RecorderPanel, 1, nullptr},
    {"runButton", &MainPanel, 1, "RUN-BUTTON:"},
    {"stopButton", &MainPanel, 1, "STOP-BUTTON:"},
    {"videoButton", &MainPanel, 1, "VIDEO-BUTTON:"},
    {"resetButton", &MainPanel, 1, "RESET-BUTTON:"},
    {"zoomButton", &MainPanel, 1, "ZOOM-TOGGLE-BUTTON:"},
    {"connectButton", &MainPanel, 1, "CONNECT-BUTTON:"},
    {"sendButton", &MainPanel, 1, "SEND-BUTTON:"},
    {"getButton", &MainPanel, 1, "GET-BUTTON:"},
    {"evalBeginInput", &MainPanel, 1, "E-BEG:"},
    {"evalEndInput", &MainPanel, 1, "E-END:"},
    {"rollGraph", &MainPanel, 2, "ROLL-GRAPH-WINDOW:"},
    {"tryToConnectButton", &ConnectionPanel, 3, "TRY TO CONNECT BUTTON:"},
    {"acceptButton", &ConnectionPanel, 3, "ACCEPT COM SETTINGS BUTTON:"},
    {"discardButton", &ConnectionPanel, 3, "DISCARD BUTTON:"},
};

class HelpOfEveryControl : public Help, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpOfEveryControl, IsItsPanelsOwnInItsOwnBox) {
    const HelpCase& c = GetParam();
    QWidget* const panel = c.panel();
    tk::DisplayPanel(panel);
    // The search starts at the row's panel, which is how a name used on two panels resolves to the
    // right control.
    QWidget* control = panel->findChild<QWidget*>(c.control);
    ASSERT_NE(control, nullptr);
    tk::SetCtrlDimmed(control, false); // help is there for a dimmed control too; the click needs it enabled
    QWidget* const boxes[] = {MainForm().helpBox1, MainForm().helpBox2, ConnectionForm().helpBox};
    // With all three boxes hidden beforehand, whatever is visible afterwards was opened by this
    // one click.
    for (QWidget* box : boxes)
        tk::SetCtrlVisible(box, false);
    RightClick(control);
    for (int b = 1; b <= 3; ++b) {
        QWidget* box = boxes[b - 1];
        // Each box is checked, not just the expected one. For averageSelector only box 2 may be
        // visible; for the recorder's stopButton, which has no first line, none may be.
        const bool shown = c.firstLine && b == c.box;
        EXPECT_EQ(Visible(box), shown) << "box " << b;
        if (shown) {
            EXPECT_EQ(tk::GetCtrlString(box).rfind(c.firstLine, 0), 0u) << tk::GetCtrlString(box);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, HelpOfEveryControl, testing::ValuesIn(kHelpCases),
                         [](const testing::TestParamInfo<HelpCase>& tested) {
                             // GoogleTest requires unique test names, and the index provides that:
                             // the two stop buttons become stopButtonOn26 and stopButtonOn28.
                             return std::string(tested.param.control) + "On" + std::to_string(tested.index);
                         });

TEST_F(Help, TriggerModeTextDependsOnTheModel) {
    EXPECT_NE(HelpTextFor(W(), HelpPanel::Signal, "externalInputSelector")
                  .find("Input is HIGH-active! +Ub at <pin3/green>."),
              std::string::npos);
    // Only the model code changes and the tool keeps running, so the text has to be chosen from
    // the current profile at each lookup, not fixed at start.
    EditProfile([&](ProfileState& p) { p.modelCode = 20020; });
    EXPECT_NE(HelpTextFor(W(), HelpPanel::Signal, "externalInputSelector")
                  .find("Input is LOW-active! GND at <pin3/green>."),
              std::string::npos);
}

TEST_F(Help, TextsKeepTheirTrailingBlanks) {
    // The blanks before the line breaks are part of the text, and the comparison is exact, so
    // trimming them in an editor would fail this test.
    EXPECT_EQ(HelpTextFor(W(), HelpPanel::Evaluation, "analogZoomSelector"),
              "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n");
    EXPECT_EQ(
        HelpTextFor(W(), HelpPanel::Signal, "teachValueInput"),
        "TEACH-VALUE:\nNumerical input for teach-position\npos[\u00b5m] = teach_val x slope[\u00b5m/pixel]");
}

} // namespace
