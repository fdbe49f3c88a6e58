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

// A graph of the main panel's form, named by its member: the cases are made before any window.
using Graph = QCustomPlot* Ui::MainPanel::*;

GraphObjects Count(Graph graph) {
    const QCustomPlot* plot = MainForm().*graph;
    return plot ? GraphObjects{plot->plottableCount(), plot->itemCount()} : GraphObjects{-1, -1};
}

struct ModeCase {
    const char* mode;
    StartButton startButton;
    std::vector<Graph> graphs;
    std::size_t cycles; // in the second stretch; a video cycle also reads the CCD line block by block
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.mode;
}

class LiveModeMemory : public LiveModeFixture, public testing::WithParamInterface<ModeCase> {};

TEST_P(LiveModeMemory, GraphObjectsStayAsManyAfterManyCycles) {
    // At memory speed the simulator answers at once; every cycle (one run request in either mode) redraws
    // every graph of the mode. Each stretch ends after so many cycles, however fast the machine runs them.
    const ModeCase& c = GetParam();
    StartTool({"--no-line-time"});
    std::vector<GraphObjects> early, late;
    const auto cyclesOver = [this](std::size_t n) {
        return [this, n] { return FramesWithCommand(frame::CMD_RUN).size() > n; };
    };
    sim_->markLog();
    LiveWhen(MainForm().*c.startButton, cyclesOver(20), [&] {
        for (Graph g : c.graphs)
            early.push_back(Count(g));
    });
    sim_->markLog();
    LiveWhen(MainForm().*c.startButton, cyclesOver(c.cycles), [&] {
        for (Graph g : c.graphs)
            late.push_back(Count(g));
    });
    EXPECT_GT(FramesWithCommand(frame::CMD_RUN).size(), c.cycles) << "the second stretch ran many cycles";
    EXPECT_EQ(late, early);
    for (const GraphObjects& g : late)
        EXPECT_LE(g.items, 12) << "cursors and a few rectangles";
    const auto strip = tk::StripTraceData(MainForm().rollGraph, 1);
    EXPECT_LE(strip.size(), 101u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LiveModeMemory,
    testing::Values(ModeCase{"run",
                             &Ui::MainPanel::runButton,
                             {&Ui::MainPanel::evaluationGraph, &Ui::MainPanel::rollGraph},
                             300},
                    ModeCase{"video",
                             &Ui::MainPanel::videoButton,
                             {&Ui::MainPanel::evaluationGraph, &Ui::MainPanel::videoGraph},
                             60}),
    [](const testing::TestParamInfo<ModeCase>& tested) { return std::string(tested.param.mode); });

} // namespace
