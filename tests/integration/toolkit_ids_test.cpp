// The toolkit's lookups of panels and controls: a handle it never gave out or an id its panel lacks stops a
// debug build at the call, in every part of the toolkit that takes them; a release build ignores the call
// (getters answer with empty values), as the tool does when a panel is already gone. The graph functions
// take the graph itself and do the same with none.
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"
#include "ui_main_panel.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct EntryPoint {
    std::string name;
    std::function<void(int panel, int control)> call;
};

// One entry point of each kind a caller reaches a control through.
std::vector<EntryPoint> ControlEntryPoints() {
    return {
        {"GetCtrlInt", [](int p, int c) { EXPECT_EQ(tk::GetCtrlInt(p, c), 0); }},
        {"SetCtrlString", [](int p, int c) { tk::SetCtrlString(p, c, "x"); }},
        {"SetCtrlDimmed", [](int p, int c) { tk::SetCtrlDimmed(p, c, true); }},
        {"SetCtrlColor", [](int p, int c) { tk::SetCtrlColor(p, c, 0xFF0000u); }},
        {"GetListCount", [](int p, int c) { EXPECT_EQ(tk::GetListCount(p, c), 0); }},
        {"SetComboItems", [](int p, int c) { tk::SetComboItems(p, c, {"a"}); }},
        {"GetCtrlRect", [](int p, int c) { EXPECT_EQ(tk::GetCtrlRect(p, c).width, 0); }},
        {"SetActiveCtrl", [](int p, int c) { tk::SetActiveCtrl(p, c); }},
    };
}

std::vector<EntryPoint> PanelEntryPoints() {
    return {
        {"DisplayPanel", [](int p, int) { tk::DisplayPanel(p); }},
        {"GetPanelRect", [](int p, int) { EXPECT_EQ(tk::GetPanelRect(p).width, 0); }},
        {"SetPanelHelp", [](int p, int) { tk::SetPanelHelp(p, nullptr); }},
        {"NewTextLabel", [](int p, int) { EXPECT_EQ(tk::NewTextLabel(p, "x", 0, 0, 12, 0, 0), -1); }},
        {"GetPanelCtrls", [](int p, int) { EXPECT_TRUE(tk::GetPanelCtrls(p).empty()); }},
    };
}

class ToolkitIds : public testing::Test {
  protected:
    void SetUp() override {
        // The death test runs in a fresh process of this binary: a forked copy of a running Qt
        // application is not safe.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        form_.setupUi(&widget_);
        panel_ = tk::AdoptPanel(0, &widget_, PANEL_MAIN, {});
        ASSERT_GT(panel_, 0);
        label_ = tk::NewTextLabel(panel_, "x", 0, 0, 12, 0, 0);
        ASSERT_GT(label_, 0);
    }
    void TearDown() override { tk::ResetToolkitState(); }
    QWidget widget_;
    Ui::MainPanel form_;
    int panel_ = 0;
    int label_ = 0; // a control the panel has
};

TEST_F(ToolkitIds, AnUnknownControlIdStopsADebugBuildAtEveryEntryPoint) {
    for (const EntryPoint& entry : ControlEntryPoints()) {
        SCOPED_TRACE(entry.name);
        EXPECT_DEBUG_DEATH(entry.call(panel_, 9999), "unknown control id");
    }
}

TEST_F(ToolkitIds, APanelHandleNeverGivenOutStopsADebugBuildAtEveryEntryPoint) {
    for (const EntryPoint& entry : ControlEntryPoints()) {
        SCOPED_TRACE(entry.name);
        EXPECT_DEBUG_DEATH(entry.call(panel_ + 100, label_), "unknown panel handle");
    }
    for (const EntryPoint& entry : PanelEntryPoints()) {
        SCOPED_TRACE(entry.name);
        EXPECT_DEBUG_DEATH(entry.call(panel_ + 100, 0), "unknown panel handle");
    }
}

TEST_F(ToolkitIds, NoGraphIsIgnoredAndReadsAsEmpty) {
    const double x[2] = {0.0, 1.0};
    EXPECT_EQ(tk::PlotXY(nullptr, x, x, 2, 0xFFFFFFu), -1);
    tk::SetAxisRange(nullptr, tk::AXIS_X, true, 0.0, 1.0);
    double lo = -1.0, hi = -1.0;
    tk::GetAxisRange(nullptr, tk::AXIS_X, &lo, &hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, -1.0);
    EXPECT_FALSE(tk::GetGraphCursor(nullptr, 1, &lo, &hi));
    EXPECT_EQ(tk::GraphPlotCount(nullptr), 0);
    EXPECT_TRUE(tk::GraphPlots(nullptr).empty());
    EXPECT_TRUE(tk::StripTraceData(nullptr, 1).empty());
}

TEST_F(ToolkitIds, ADiscardedPanelIsAbsentWithoutStopping) {
    tk::DiscardPanel(panel_);
    for (const EntryPoint& entry : ControlEntryPoints()) {
        SCOPED_TRACE(entry.name);
        entry.call(panel_, label_);
    }
    for (const EntryPoint& entry : PanelEntryPoints()) {
        SCOPED_TRACE(entry.name);
        entry.call(panel_, 0);
    }
}

} // namespace
