#include "gui/display/video_mode.h"
#include "gui/window/window.h"

#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/measurement_graphs.h"
#include "gui/display/run_mode.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/memory_target.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"
#include "model/live_loops.h"
#include "model/sensor.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

using sensorlink::Status;

constexpr int kProfileLineWidth = 2;

// The threshold line the video loop draws: FIXED the fixed line, AUTO the preview while RAW is on, else
// the sensor's curve.
const std::uint16_t* LiveThresholdLine(Window& w) {
    if (VideoThresholdMode(w) == 0)
        return w.video.videoThresholdLine;
    if (w.view.rawThresholds)
        return w.video.thresholdPreview;
    return w.video.sensorThresholdCurve;
}

// The waiting text of each video block as its request goes out, and "received" for the block before it.
class BlockWaitTexts {
  public:
    explicit BlockWaitTexts(Window& w)
        : written_(w.sensor, frame::CMD_VIDEO_BLOCK, [&w](std::uint16_t start) {
              if (start > 0) // the block before this one came
                  ShowStatusLine(w, Text(Msg::VideoBlockReceived));
              ShowStatusLine(w, display::BlockWaitingText(start));
          }) {}

  private:
    const OnRequestWritten written_;
};

// The blocks that came are stored (those before a failure too: a later cycle or refresh draws them), and
// the read's outcome is shown.
sensorlink::Status ShowVideoBlocks(Window& w, std::uint16_t selector,
                                   const sensorlink::Outcome<sensorlink::VideoBlocks>& read) {
    std::uint16_t* target = selector == 0 ? w.video.videoProfile : w.video.sensorThresholdCurve;
    const std::size_t stored = std::min<std::size_t>(read.value.words.size(), VideoState::kPoints);
    std::copy_n(read.value.words.begin(), stored, target);
    switch (read.status) {
    case Status::Ok:
        ShowStatusLine(w, Text(Msg::VideoBlockReceived));
        break;
    case Status::WrongReply:
        ShowStatusLine(w, Text(Msg::VideoBlockTooLong));
        break;
    case Status::TimedOut:
    case Status::PortLost:
        ShowStatusLine(w, Text(Msg::VideoBlockTimeout));
        break;
    case Status::Stopped: {
        // Ended on purpose: whatever stopped it speaks for itself. Nothing waits any more, so a waiting text
        // still shown goes: the last block that came is what the read left, or nothing when none came.
        const auto awaited =
            static_cast<std::uint16_t>(read.value.blocksReceived * display::kVideoBlockWords);
        if (StatusLineText(w) == display::BlockWaitingText(awaited))
            ShowStatusLine(w, read.value.blocksReceived > 0 ? Text(Msg::VideoBlockReceived) : std::string());
        break;
    }
    }
    return read.status;
}

} // namespace

std::uint16_t VideoThresholdMode(Window& w) {
    return ShownWord(w, params::P0(&params::Para0::videoThdMode));
}

QCoro::Task<Status> ReadVideoBlocks(Window& w, int blocks, std::uint16_t selector) {
    sensorlink::Outcome<sensorlink::VideoBlocks> read;
    {
        const BlockWaitTexts waiting(w);
        read = co_await w.sensor.readVideoBlocks(blocks, selector);
    }
    co_return ShowVideoBlocks(w, selector, read);
}

void PlotProfile(Window& w, const std::uint16_t* profile, const std::uint16_t* line, const double* positions,
                 int count) {
    QCustomPlot* graph = MainForm(w).videoGraph;
    tk::DeleteGraphPlot(graph, -1);
    tk::PlotXYU16(graph, positions, profile, count, display::kRed, kProfileLineWidth);
    tk::PlotXYU16(graph, positions, line, count, display::kDarkGreen, kProfileLineWidth);
    // Thresholds above full scale lie above the profile's range: the axis makes room for the line.
    tk::SetAxisRange(graph, tk::AXIS_Y, true, 1.0,
                     display::VideoAxisTop(w.sensor.profile().videoFullScale, line, count));
}

// The model's video loop, until STOP, a run request that is not answered or another operation ends it. The
// graph is redrawn when every block of a cycle came.
QCoro::Task<> VideoLoop(Window& w) {
    // TEACH and RESET would queue frames between the cycles' requests: the video mode's rule dims them with
    // RUN, VIDEO and GET.
    ApplyLiveControls(w, rules::Activity::VideoMode);
    // The exchanges of SEND and GET keep together between the cycles' requests and block reads.
    model::LoopTurns turns = w.sensor.startLiveMode(true);
    const std::uint64_t started = w.sensor.liveModeStarts();
    if (!w.sensor.lineOpen()) {
        ShowStatusLine(w, Text(Msg::LineTimeout));
        RestoreIdleControls(w);
        co_return;
    }
    const OnRequestWritten lineOk(w, frame::CMD_RUN, Text(Msg::LineOk));
    std::optional<BlockWaitTexts> blockTexts;
    model::VideoHooks hooks;
    hooks.selector = [&w] { return static_cast<std::uint16_t>(w.video.videoDataSelector); };
    hooks.onRun = [&](const model::RunCycle&) {
        blockTexts.emplace(w);
        return true;
    };
    hooks.onBlocks = [&](const model::VideoCycle& cycle) {
        blockTexts.reset();
        if (ShowVideoBlocks(w, cycle.selector, cycle.blocks) == Status::Ok) {
            tk::SetAxisRange(MainForm(w).videoGraph, tk::AXIS_X, true, 1.0, w.sensor.profile().maxPixel);
            ShowMeasurement(w);
            PlotProfile(w, w.video.videoProfile, LiveThresholdLine(w), w.video.videoPointPositions,
                        w.sensor.profile().videoPointCount);
        }
        return true;
    };
    const model::LoopEnd end = co_await w.sensor.watchVideo(
        display::VideoBlockCount(w.sensor.profile().videoPointCount), std::move(hooks), std::move(turns));
    if (!w.sensor.endLiveMode(started))
        co_return;
    if (end == model::LoopEnd::TimedOut || end == model::LoopEnd::PortLost)
        ShowStatusLine(w, Text(Msg::LineTimeout));
    RestoreIdleControls(w);
}

QCoro::Task<> VideoRefresh(Window& w) {
    w.video.videoDataSelector = w.video.curveSwitch;
    co_await ReadVideoBlocks(w, display::VideoBlockCount(w.sensor.profile().videoPointCount),
                             static_cast<std::uint16_t>(w.video.videoDataSelector));
    const bool fixed = VideoThresholdMode(w) == 0;
    ShowMeasurement(w);
    PlotProfile(w, w.video.videoProfile, fixed ? w.video.videoThresholdLine : w.video.sensorThresholdCurve,
                w.video.videoPointPositions, w.sensor.profile().videoPointCount);
}

QCoro::Task<> RefreshVideoProfile(Window& w) {
    // Without a line no blocks come: the profile shown stays.
    if (w.sensor.lineOpen()) {
        co_await VideoRefresh(w);
        std::copy(std::begin(w.video.sensorThresholdCurve), std::end(w.video.sensorThresholdCurve),
                  std::begin(w.video.thresholdPreview));
    }
}

void StartVideoMode(Window& w) {
    SelectMemoryTarget(w, MEMORY_RAM);
    w.video.videoDataSelector = 0;
    StartOperation(w, VideoLoop(w));
}
