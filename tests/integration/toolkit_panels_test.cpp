// The toolkit's panels are the widgets it adopted: any other widget, a discarded panel and null are left
// alone and read as empty, as the window does when a panel is already gone; so is a missing graph.
#include "gui/toolkit/toolkit.h"
#include "ui_main_panel.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The name feeds SCOPED_TRACE, so a failure inside a lambda tells which entry point it came from.
struct EntryPoint {
    std::string name;
    std::function<void(QWidget* panel)> call;
};

// Each getter checks its own empty answer inside the lambda, so the loops in the tests need no
// expectations. The setters pass by returning without a crash.
std::vector<EntryPoint> PanelEntryPoints() {
    return {
        {"DisplayPanel", [](QWidget* p) { tk::DisplayPanel(p); }},
        {"SetPanelPos", [](QWidget* p) { tk::SetPanelPos(p, 10, 10); }},
        {"GetPanelRect", [](QWidget* p) { EXPECT_EQ(tk::GetPanelRect(p).width, 0); }},
        {"IsPanelVisible", [](QWidget* p) { EXPECT_FALSE(tk::IsPanelVisible(p)); }},
        {"SetPanelHelp", [](QWidget* p) { tk::SetPanelHelp(p, nullptr); }},
        {"NewTextLabel", [](QWidget* p) { EXPECT_EQ(tk::NewTextLabel(p, "x", 0, 0, 12, 0, 0), nullptr); }},
        {"GetPanelCtrls", [](QWidget* p) { EXPECT_TRUE(tk::GetPanelCtrls(p).empty()); }},
        {"GetChildPanels", [](QWidget* p) { EXPECT_TRUE(tk::GetChildPanels(p).empty()); }},
    };
}

class ToolkitPanels : public testing::Test {
  protected:
    void SetUp() override {
        form_.setupUi(&panel_);
        // The run button is the only control handed over at adoption; the counts in the tests
        // build on that.
        ASSERT_TRUE(tk::AdoptPanel(nullptr, &panel_, {form_.runButton}));
    }
    QWidget panel_;
    Ui::MainPanel form_;
};

TEST_F(ToolkitPanels, AnAdoptedPanelKnowsItsControlsAndLabels) {
    QLabel* label = tk::NewTextLabel(&panel_, "x", 0, 0, 12, 0, 0);
    ASSERT_NE(label, nullptr);
    const std::vector<QWidget*> controls = tk::GetPanelCtrls(&panel_);
    // One control listed at adoption plus the new label make two. The form's other widgets, such
    // as its stop button, were not listed and must not be counted.
    EXPECT_EQ(controls.size(), 2u);
    EXPECT_NE(std::find(controls.begin(), controls.end(), form_.runButton), controls.end());
    EXPECT_NE(std::find(controls.begin(), controls.end(), label), controls.end());
}

TEST_F(ToolkitPanels, AWidgetThatIsNoPanelIsLeftAloneAndReadsAsEmpty) {
    QWidget stranger;
    // The cast gives both list elements the type QWidget*; a bare nullptr beside &stranger would
    // leave the loop's list type undeducible.
    for (QWidget* notAPanel : {static_cast<QWidget*>(nullptr), &stranger}) {
        for (const EntryPoint& entry : PanelEntryPoints()) {
            SCOPED_TRACE(entry.name);
            entry.call(notAPanel);
        }
    }
    // DisplayPanel was among the calls above, so a toolkit that showed unknown widgets would fail
    // here.
    EXPECT_FALSE(stranger.isVisible());
    QWidget page;
    EXPECT_FALSE(tk::AdoptPanel(&stranger, &page, {})) << "a page lies on a panel";
    EXPECT_TRUE(tk::GetChildPanels(&panel_).empty());
}

TEST_F(ToolkitPanels, APanelThatIsDestroyedIsForgotten) {
    auto page = std::make_unique<QWidget>();
    ASSERT_TRUE(tk::AdoptPanel(&panel_, page.get(), {}));
    // Proves the page was registered; without it the empty list after the reset would prove
    // nothing.
    EXPECT_EQ(tk::GetChildPanels(&panel_).size(), 1u);
    // Destroys the widget without DiscardPanel, so the toolkit has to notice the destruction by
    // itself.
    page.reset();
    EXPECT_TRUE(tk::GetChildPanels(&panel_).empty());
    tk::DisplayPanel(&panel_); // raises no page that is gone
}

TEST_F(ToolkitPanels, ADiscardedPanelIsAbsent) {
    // The widget is a fixture member and outlives the discard: the calls below get a valid pointer
    // that is no longer a panel.
    tk::DiscardPanel(&panel_);
    for (const EntryPoint& entry : PanelEntryPoints()) {
        SCOPED_TRACE(entry.name);
        entry.call(&panel_);
    }
}

TEST_F(ToolkitPanels, NoGraphIsIgnoredAndReadsAsEmpty) {
    const double x[2] = {0.0, 1.0};
    EXPECT_EQ(tk::PlotXY(nullptr, x, x, 2, 0xFFFFFFu), -1);
    tk::SetAxisRange(nullptr, tk::AXIS_X, true, 0.0, 1.0);
    // The -1.0 start values show whether GetAxisRange writes its outputs: with no graph both must
    // stay as they were, not become 0.0 or the 1.0 set above.
    double lo = -1.0, hi = -1.0;
    tk::GetAxisRange(nullptr, tk::AXIS_X, &lo, &hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, -1.0);
    EXPECT_FALSE(tk::GetGraphCursor(nullptr, 1, &lo, &hi));
    EXPECT_EQ(tk::GraphPlotCount(nullptr), 0);
    EXPECT_TRUE(tk::GraphPlots(nullptr).empty());
    EXPECT_TRUE(tk::StripTraceData(nullptr, 1).empty());
}

} // namespace
