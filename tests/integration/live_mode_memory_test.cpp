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

class LiveModeMemory : public LiveModeFixture {};

TEST_F(LiveModeMemory, GraphObjectsStayAsManyAfterHundredsOfCycles) {
    // At memory speed a second is several hundred cycles, each one redrawing every graph of the mode.
    StartTool({"--no-line-time"});
    struct Case {
        const char* mode;
        int startButton;
        std::vector<int> graphs;
    };
    const Case cases[] = {
        {"run", MAINPANEL_BTNRun, {MAINPANEL_EvaluationGraph, MAINPANEL_GRAPHRaw}},
        {"video", MAINPANEL_BTNVideo, {MAINPANEL_EvaluationGraph, MAINPANEL_GRAPHVideo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<GraphObjects> early, late;
        Live(c.startButton, 0.3, [&] {
            for (int g : c.graphs)
                early.push_back(Count(g));
        });
        sim_->markLog();
        Live(c.startButton, 1.5, [&] {
            for (int g : c.graphs)
                late.push_back(Count(g));
        });
        EXPECT_GT(sim_->receivedFrames().size(), 40u) << "the second stretch ran many cycles";
        EXPECT_EQ(late, early);
        for (const GraphObjects& g : late)
            EXPECT_LE(g.items, 12) << "cursors and a few rectangles";
    }
    const auto strip = tk::StripTraceData(gShell.mainPanel, MAINPANEL_GRAPHRaw, 1);
    EXPECT_LE(strip.size(), 101u);
}

} // namespace
