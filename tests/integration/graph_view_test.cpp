// The RAW toggle's flat threshold lines and the right-click help of the live display's controls and graphs.
#include "live_mode_fixture.h"

#include "gui/params/help_texts.h"
#include "gui/window/param_state.h"
#include "gui/window/video_state.h"

#include <QAbstractButton>

#include <algorithm>

namespace {

// Runs the tool on a simulated sensor and drives the live display as a user would, through button
// clicks and right clicks. One part checks what the RAW button writes into the two threshold
// arrays of the video state; the other checks which help box a right click opens, with what text
// and where. Both read the results back from the shared window state and forms, so a test has to
// start the tool before it touches a control.
class GraphView : public LiveModeFixture {
  protected:
    static void RightClick(QWidget* control) { QTest::mouseClick(control, Qt::RightButton); }
    static bool HelpVisible(QWidget* box) { return tk::IsCtrlVisible(box); }
    static std::string HelpText(QWidget* box) { return tk::GetCtrlString(box); }
};

struct RawCase {
    const char* name;
    std::vector<std::string> simArgs;
    int points;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const RawCase& c, std::ostream* os) {
    *os << c.name;
}

class RawToggle : public GraphView, public testing::WithParamInterface<RawCase> {};

TEST_P(RawToggle, TurningItOnFlattensTheFirst256EntriesOfBothLinesAndOffLeavesThem) {
    const RawCase& c = GetParam();
    StartTool(c.simArgs);
    // Both preconditions are fatal on failure, because the expected 76 and 102 below are worked
    // out from a full scale of 256, and the point count is what distinguishes the two cases.
    ASSERT_EQ(W().sensor.profile().videoFullScale, 256);
    ASSERT_EQ(W().sensor.profile().videoPointCount, c.points);
    // The two percentages differ so that each line can be traced to its own parameter: the
    // automatic one feeds thresholdPreview, the fixed one videoThresholdLine.
    EditParameters([&](params::ParameterSet& s) { s.para1.videoThdAuto = 30; });
    EditParameters([&](params::ParameterSet& s) { s.para1.videoThdFix = 40; });
    // The value 5 is a marker. It equals neither expected result, so an entry that still holds 5
    // was not written by the click.
    std::fill(std::begin(W().video.thresholdPreview), std::end(W().video.thresholdPreview), 5);
    std::fill(std::begin(W().video.videoThresholdLine), std::end(W().video.videoThresholdLine), 5);
    const auto plotsBefore = tk::GraphPlots(MainForm().videoGraph);
    auto* raw = qobject_cast<QAbstractButton*>(MainForm().rawButton);
    tk::SetCtrlVisible(MainForm().rawButton, true); // as video mode shows it
    raw->click();
    ASSERT_EQ(tk::GetCtrlInt(MainForm().rawButton), 1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(W().video.thresholdPreview[i], 76) << i; // 256 x 30 / 100
        // 256 x 40 / 100 is 102.4, cut to 102 by integer division; the preview's 76.8 becomes 76
        // in the same way.
        ASSERT_EQ(W().video.videoThresholdLine[i], 102) << i;
    }
    EXPECT_EQ(W().video.thresholdPreview[256], 5) << "entries beyond 256 keep their values";
    // In the 512-point case this entry belongs to a real pixel and still keeps its marker: the
    // flattening covers 256 entries whatever the point count.
    EXPECT_EQ(W().video.videoThresholdLine[511], 5);
    EXPECT_EQ(tk::GraphPlots(MainForm().videoGraph).size(), plotsBefore.size())
        << "nothing is redrawn until the next drawing";
    raw->click();
    ASSERT_EQ(tk::GetCtrlInt(MainForm().rawButton), 0);
    EXPECT_EQ(W().video.thresholdPreview[0], 76) << "turning RAW off leaves the lines";
}

// The second case doubles the points but keeps the full scale at 256, so the same expected values
// hold for both.
INSTANTIATE_TEST_SUITE_P(Cases, RawToggle,
                         testing::Values(RawCase{"points256", {"--scale-word", "256"}, 256},
                                         RawCase{
                                             "points512", {"--family", "2", "--scale-word", "256"}, 512}));

TEST_F(GraphView, GraphsToggleTheSecondHelpBoxBesideTheRollGraph) {
    StartTool({}, false);
    const std::string video =
        "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
        "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate "
        "of the\nserial RS232 interface, the graph is\nrefreshed slowly.\n";
    const struct {
        QCustomPlot* graph;
        std::string text;
    } cases[] = {
        {MainForm().rollGraph,
         "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph is displayed in "
         "a\n'roll-mode', "
         "the latest value is rolling from\nthe left (index=100) to the right.\nThe baudrate of the serial "
         "rs232-interface\nlimits the update-rate of this graph."},
        {MainForm().videoGraph, video},
        {MainForm().spareGraph, video},
    };
    // Read once, before the loop hides the roll graph, because the box position for all three
    // graphs is measured from this one rectangle.
    const tk::Rect roll = tk::GetCtrlRect(W().shell.mainPanel, MainForm().rollGraph);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph->objectName().toStdString());
        // Exactly one graph is visible per pass. For the video and spare graphs the roll graph is
        // therefore hidden, yet the box still has to appear at its offset of 80 and 40.
        for (QCustomPlot* g : {MainForm().rollGraph, MainForm().videoGraph, MainForm().spareGraph})
            tk::SetCtrlVisible(g, g == c.graph);
        RightClick(c.graph);
        ASSERT_TRUE(HelpVisible(MainForm().helpBox2));
        EXPECT_EQ(HelpText(MainForm().helpBox2), c.text);
        const tk::Rect box = tk::GetCtrlRect(W().shell.mainPanel, MainForm().helpBox2);
        EXPECT_EQ(box.left, roll.left + 80);
        EXPECT_EQ(box.top, roll.top + 40);
        // This click also leaves the box hidden for the next graph, whose first click must open
        // it.
        RightClick(c.graph);
        EXPECT_FALSE(HelpVisible(MainForm().helpBox2)) << "a second right click hides the box";
    }
}

TEST_F(GraphView, LiveDisplayControlsShowTheirHelpOnARightClick) {
    StartTool({}, false);
    const struct {
        QWidget* control;
        HelpPanel panel;
        const char* name; // the control's object name
    } cases[] = {
        {MainForm().runButton, HelpPanel::Main, "runButton"},
        {MainForm().stopButton, HelpPanel::Main, "stopButton"},
        {MainForm().videoButton, HelpPanel::Main, "videoButton"},
        {MainForm().zoomButton, HelpPanel::Main, "zoomButton"},
        {SignalForm().videoThresholdSlider, HelpPanel::Signal, "videoThresholdSlider"},
        {SignalForm().thresholdModeSelector, HelpPanel::Signal, "thresholdModeSelector"},
        {SignalForm().saveThresholdButton, HelpPanel::Signal, "saveThresholdButton"},
    };
    // The Signal controls in the table sit on this page, so it has to be displayed before they can
    // be clicked.
    tk::DisplayPanel(W().shell.paraPanel2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RightClick(c.control);
        ASSERT_TRUE(HelpVisible(MainForm().helpBox1));
        // The expected text comes from the same lookup under the control's object name, so the
        // loop proves the wiring from control to text, not the wording. The two literal
        // comparisons after the loop pin the wording for two of the buttons.
        EXPECT_EQ(HelpText(MainForm().helpBox1), HelpTextFor(W(), c.panel, c.name));
        RightClick(c.control);
        EXPECT_FALSE(HelpVisible(MainForm().helpBox1));
    }
    EXPECT_EQ(HelpTextFor(W(), HelpPanel::Main, "runButton"),
              "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and "
              "KORVA sensor...\nA frame of 16 meas.-values is transferred!");
    EXPECT_EQ(HelpTextFor(W(), HelpPanel::Main, "zoomButton"),
              "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function "
              "for y-axis of \nmeasurement-values. RUN-mode");
}

} // namespace
