#include "gui/display/video_threshold.h"
#include "gui/window/window.h"

#include "core/display_math.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// The threshold slider: the fixed threshold or the automatic one, as the threshold mode shown says.
constexpr params::FieldRef kThreshold = params::P1(&params::Para1::videoThdFix);

// Four blocks of 64 words refresh points 0 to 255; points from 256 on keep what an earlier read
// stored.
constexpr int kSliderBlocks = 4;
constexpr double kRefreshPause = 0.2; // seconds between the save and the refresh
constexpr int kPreviewLineWidth = 1;

void ShowVideoGraph(Window& w) {
    rules::DependentControls shown;
    shown.videoGraphShown = true;
    ApplyDependentControls(w, shown);
}

void PlotWithLine(Window& w, const std::uint16_t* line) {
    PlotProfile(w, w.video.videoProfile, line, w.video.videoPointPositions,
                w.sensor.profile().videoPointCount);
}

// While the user drags in AUTO mode the profile is read afresh (the first four blocks). The read claims the
// line: a live mode that runs ends, by the sensor's stopLiveMode and by the link's stop.
QCoro::Task<> ReadProfileWhileDragging(Window& w, bool liveModeRan) {
    if (w.sensor.lineOpen()) {
        if (liveModeRan)
            co_await w.sensor.stop(sensorlink::StopSends::Nothing);
        w.video.videoDataSelector = 0;
        co_await ReadVideoBlocks(w, kSliderBlocks, 0);
    } else {
        ShowStatusLine(w, Text(Msg::VideoBlockTimeout));
    }
    w.video.sliderReading = false;
    if (std::exchange(w.video.drawAfterRead, false))
        DrawSliderThreshold(w);
}

// The save, then a pause, then the curve read back and drawn.
QCoro::Task<> SaveAndRefresh(Window& w, std::uint16_t threshold, std::uint16_t curveSwitch) {
    if (!w.sensor.lineOpen()) {
        ShowStatusLine(w, Text(Msg::ReplyTimeout));
        co_return;
    }
    co_await SaveAutoThreshold(w, threshold, curveSwitch);
    co_await PauseFor(w, kRefreshPause);
    if (w.sensor.lineOpen())
        co_await VideoRefresh(w);
}

QCoro::Task<> SaveThreshold(Window& w) {
    ShowVideoGraph(w);
    const bool uncovered =
        co_await w.popups.confirm(Text(Msg::AttentionCapsTitle), Text(Msg::UncoverLightSection));
    if (!uncovered)
        co_return;
    std::copy(std::begin(w.video.thresholdPreview), std::end(w.video.thresholdPreview),
              std::begin(w.video.sensorThresholdCurve));
    const std::uint16_t t = ShownWord(w, kThreshold);
    const std::uint16_t curveSwitch = w.video.curveSwitch;
    w.sensor.editParameters([t](params::ParameterSet& set) { set.para1.videoThdAuto = t; });
    co_await SaveAndRefresh(w, w.sensor.params().para1.videoThdAuto, curveSwitch);
}

} // namespace

void DrawSliderThreshold(Window& w) {
    if (w.video.sliderReading) { // the profile the preview is made of is still coming in
        w.video.drawAfterRead = true;
        return;
    }
    ShowVideoGraph(w);
    const std::uint16_t t = ShownWord(w, kThreshold);
    const int count = w.sensor.profile().videoPointCount;
    if (VideoThresholdMode(w) == 0) {
        params::FillThresholdLine(w.video.videoThresholdLine, count, w.sensor.profile().videoFullScale, t);
        PlotWithLine(w, w.video.videoThresholdLine);
        return;
    }
    display::FillThresholdPreview(w.video.thresholdPreview, w.video.videoProfile, count, t,
                                  w.sensor.profile().videoFullScale);
    PlotWithLine(w, w.video.sensorThresholdCurve);
    tk::PlotXYU16(MainForm(w).videoGraph, w.video.videoPointPositions, w.video.thresholdPreview, count,
                  display::kDarkGreen, kPreviewLineWidth);
}

// A drag step that comes while the read runs starts no second one: it would only queue the same blocks.
void RefreshProfileWhileDragging(Window& w) {
    if (VideoThresholdMode(w) != 1)
        return;
    const bool liveModeRuns = !w.sensor.liveModeStopped();
    w.sensor.stopLiveMode();
    if (w.video.sliderReading)
        return;
    w.video.sliderReading = true;
    StartOperation(w, ReadProfileWhileDragging(w, liveModeRuns));
}

void ApplyThresholdMode(Window& w) {
    const auto& p1 = w.sensor.params().para1;
    const bool raw = w.view.rawThresholds;
    rules::Modes modes;
    modes.videoThdMode = VideoThresholdMode(w);
    ApplyDependentControls(w, rules::DecideDependentControls(rules::Trigger::ThresholdModeChosen, modes,
                                                             w.sensor.profile().firmwareVersion));
    if (modes.videoThdMode == 0) {
        params::FillThresholdLine(w.video.videoThresholdLine, w.sensor.profile().videoPointCount,
                                  w.sensor.profile().videoFullScale, p1.videoThdFix);
        ShowParameter(w, kThreshold, p1.videoThdFix);
        PlotWithLine(w, w.video.videoThresholdLine);
        return;
    }
    ShowParameter(w, kThreshold, p1.videoThdAuto);
    PlotWithLine(w, raw ? w.video.thresholdPreview : w.video.sensorThresholdCurve);
}

void StartSavingThreshold(Window& w) {
    StartOperation(w, SaveThreshold(w));
}

QCoro::Task<> SaveAutoThreshold(Window& w, std::uint16_t threshold, std::uint16_t switchValue) {
    const sensorlink::Outcome<> saved = co_await w.sensor.saveAutoThreshold(threshold, switchValue);
    ShowStatusLine(w, saved.ok() ? Text(Msg::AutoThresholdSaved) : Text(Msg::ReplyTimeout));
}
