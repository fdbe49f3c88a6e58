// What a long live mode leaves behind: every cycle redraws the graphs, and the objects they hold (plots,
// rectangles, cursors, strip data) must be replaced, never piled up.
#include "live_mode_fixture.h"

#include <qcustomplot.h>

namespace {

struct GraphObjects {
    int plottables = 0;
    int items = 0;
    bool operator==(const GraphObjects&) const = default;
};

GraphObjects Count(int control) {
    auto* plot = qobject_cast<QCustomPlot*>(tk::CtrlWidget(gShell.mainPanel, control));
    return plot ? GraphObjects{plot->plottableCount(), plot->itemCount()} : GraphObjects{-1, -1};
}

struct ModeCase {
    const char* mode;
    int startButton;
    std::vector<int> graphs;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.mode;
}

class LiveModeMemory : public LiveModeFixture, public testing::WithParamInterface<ModeCase> {};

TEST_P(LiveModeMemory, GraphObjectsStayAsManyAfterHundredsOfCycles) {
    // At memory speed half a second is a few hundred cycles, each one redrawing every graph of the mode.
    const ModeCase& c = GetParam();
    StartTool({"--no-line-time"});
    std::vector<GraphObjects> early, late;
    Live(c.startButton, 0.2, [&] {
        for (int g : c.graphs)
            early.push_back(Count(g));
    });
    sim_->markLog();
    Live(c.startButton, 0.6, [&] {
        for (int g : c.graphs)
            late.push_back(Count(g));
    });
    EXPECT_GT(sim_->receivedFrames().size(), 40u) << "the second stretch ran many cycles";
    EXPECT_EQ(late, early);
    for (const GraphObjects& g : late)
        EXPECT_LE(g.items, 12) << "cursors and a few rectangles";
    const auto strip = tk::StripTraceData(gShell.mainPanel, MAINPANEL_GRAPHRaw, 1);
    EXPECT_LE(strip.size(), 101u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LiveModeMemory,
    testing::Values(ModeCase{"run", MAINPANEL_BTNRun, {MAINPANEL_EvaluationGraph, MAINPANEL_GRAPHRaw}},
                    ModeCase{"video", MAINPANEL_BTNVideo, {MAINPANEL_EvaluationGraph, MAINPANEL_GRAPHVideo}}),
    [](const testing::TestParamInfo<ModeCase>& tested) { return std::string(tested.param.mode); });

} // namespace
