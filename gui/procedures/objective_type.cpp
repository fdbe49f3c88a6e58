/*
 * Changes the objective type in a coroutine that reports its outcome only on the status line, and
 * resets the evaluation graph directly from the sensor's current profile.
 */
#include "gui/procedures/objective_type.h"
#include "gui/window/window.h"

#include "core/procedure_math.h"
#include "core/status_texts.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/procedure_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"

namespace {

// Without a confirmation a running live mode ends.
QCoro::Task<> ChangeObjectiveType(Window& w, std::uint16_t type) {
    const sensorlink::Outcome<> changed = co_await w.sensor.changeObjective(type);
    // A confirmed change returns here, so the stop below is not reached and a running live mode
    // goes on.
    if (changed.ok()) {
        ShowStatusLine(w, Text(Msg::ObjectiveTypeChanged));
        co_return;
    }
    ShowStatusLine(w, Text(Msg::ReplyTimeout));
    w.sensor.stopLiveMode();
    co_await w.sensor.stop(sensorlink::StopSends::Nothing);
}

} // namespace

void StartChangeObjectiveType(Window& w, std::uint16_t type) {
    // The coroutine copies `type` but keeps `w` by reference, so the window must outlive the
    // operation.
    StartOperation(w, ChangeObjectiveType(w, type));
}

void ResetEvaluationGraph(Window& w) {
    // Computed anew at each call from the profile held then.
    const procedures::AxisRange range =
        procedures::GraphResetRange(w.sensor.profile().rangeWord, w.sensor.profile().maxPixel);
    QCustomPlot* graph = MainForm(w).evaluationGraph;
    tk::SetAxisRange(graph, tk::AXIS_X, true, range.minimum, range.maximum);
    tk::DeleteGraphPlot(graph, -1);
}
