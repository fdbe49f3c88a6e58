// Right-click help: placement beside the control, toggling, the boxes hiding on a click, texts by model.
#include "support/tool_fixture.h"

#include "gui/params/help_texts.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"

#include <QTest>
#include <QWidget>

namespace {

class Help : public ToolFixture {
  protected:
    void SetUp() override { StartTool({}, false); }
    static void RightClick(QWidget* control) { QTest::mouseClick(control, Qt::RightButton); }
    static tk::Rect Box(QWidget* box) { return tk::GetCtrlRect(W().shell.mainPanel, box); }
    static bool Visible(QWidget* box) { return tk::IsCtrlVisible(box); }
};

TEST_F(Help, RightClickShowsTheBoxBesideThePageControlAndASecondHidesIt) {
    QWidget* const p1 = W().shell.paraPanel1;
    const tk::Rect page = tk::GetPanelRect(p1);
    const tk::Rect c = tk::GetCtrlRect(W().shell.paraPanel1, EvaluationForm().evaluationModeSelector);
    RightClick(EvaluationForm().evaluationModeSelector);
    ASSERT_TRUE(Visible(MainForm().helpBox1));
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
    RightClick(EvaluationForm().polaritySelector);
    ASSERT_TRUE(Visible(MainForm().helpBox1));
    const tk::Rect c = tk::GetCtrlRect(W().shell.paraPanel1, EvaluationForm().polaritySelector);
    EXPECT_EQ(Box(MainForm().helpBox1).top, tk::GetPanelRect(p1).top + c.top - 10);
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox1).rfind("POLARITY:", 0), 0u);
    RightClick(EvaluationForm().polaritySelector);
    EXPECT_FALSE(Visible(MainForm().helpBox1));
    // A box hidden by a click on it shows again on the next right click on the same control.
    RightClick(EvaluationForm().polaritySelector);
    QTest::mouseClick(MainForm().helpBox1, Qt::LeftButton);
    RightClick(EvaluationForm().polaritySelector);
    EXPECT_TRUE(Visible(MainForm().helpBox1));
}

TEST_F(Help, AverageUsesTheSecondBoxWhileTheFirstStays) {
    RightClick(EvaluationForm().evaluationModeSelector);
    RightClick(EvaluationForm().averageSelector);
    EXPECT_TRUE(Visible(MainForm().helpBox1));
    EXPECT_TRUE(Visible(MainForm().helpBox2));
    EXPECT_EQ(tk::GetCtrlString(MainForm().helpBox2).substr(0, 8), "AVERAGE:");
}

TEST_F(Help, ClickOnAVisibleBoxHidesIt) {
    RightClick(EvaluationForm().evaluationModeSelector);
    ASSERT_TRUE(Visible(MainForm().helpBox1));
    QTest::mouseClick(MainForm().helpBox1, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(Visible(MainForm().helpBox1));
}

TEST_F(Help, EvaluationEndPlacesItsBoxToTheLeft) {
    const tk::Rect c = tk::GetCtrlRect(W().shell.mainPanel, MainForm().evalEndInput);
    RightClick(MainForm().evalEndInput);
    EXPECT_EQ(Box(MainForm().helpBox1).left, c.left - c.width - 100);
    EXPECT_EQ(Box(MainForm().helpBox1).top, c.top - 20);
}

TEST_F(Help, SpecialPlacements) {
    QWidget* const p2 = W().shell.paraPanel2;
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
    EXPECT_EQ(Box(MainForm().helpBox2).left, page.left + mode.width + 30)
        << "the width without the left edge";
    EXPECT_EQ(Box(MainForm().helpBox2).top, page.top + mode.top + 10);
}

TEST_F(Help, AllThreeGraphsPlaceTheirBoxByTheRollGraph) {
    const tk::Rect roll = tk::GetCtrlRect(W().shell.mainPanel, MainForm().rollGraph);
    for (QCustomPlot* graph : {MainForm().rollGraph, MainForm().videoGraph, MainForm().spareGraph}) {
        tk::SetCtrlVisible(graph, true);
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
    EXPECT_EQ(box.left, b.left - 200);
    EXPECT_EQ(box.top, b.top - 65);
}

TEST_F(Help, TriggerModeTextDependsOnTheModel) {
    EXPECT_NE(HelpTextFor(W(), "externalInputSelector").find("Input is HIGH-active! +Ub at <pin3/green>."),
              std::string::npos);
    W().sensor.profile.modelCode = 20020;
    EXPECT_NE(HelpTextFor(W(), "externalInputSelector").find("Input is LOW-active! GND at <pin3/green>."),
              std::string::npos);
}

TEST_F(Help, TextsKeepTheirTrailingBlanks) {
    EXPECT_EQ(HelpTextFor(W(), "analogZoomSelector"),
              "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n");
    EXPECT_EQ(
        HelpTextFor(W(), "teachValueInput"),
        "TEACH-VALUE:\nNumerical input for teach-position\npos[\u00b5m] = teach_val x slope[\u00b5m/pixel]");
}

} // namespace
