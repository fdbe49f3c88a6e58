#include "gui/procedures/objective_type.h"
#include "gui/shell/window.h"

#include "core/procedure_math.h"
#include "core/status_texts.h"
#include "gui/procedures/procedure_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/sensor_link.h"
#include "ui/panel_ids.h"

namespace {

constexpr std::uint16_t kCameraResolutionCode = 4; // the camera-type profiles

void ToggleObjectiveControls(Window& w) {
    if (w.sensor.profile.lengthResolutionCode != kCameraResolutionCode)
        return;
    const bool show = w.procedures.objectiveToggle == 0;
    tk::SetCtrlVisible(w.shell.calibPanel, CALPANEL_ObjectiveType, show);
    tk::SetCtrlVisible(w.shell.calibPanel, CALPANEL_WriteXFLASH, show);
    w.procedures.objectiveToggle = show ? 1 : 0;
}

// Without a confirmation a running live mode ends.
QCoro::Task<> ChangeObjectiveType(Window& w) {
    const std::uint16_t type = tk::GetCtrlU16(w.shell.calibPanel, CALPANEL_ObjectiveType);
    sensorlink::SensorLink* link = w.sensor.port.openLink();
    if (link && (co_await link->changeObjective(type)).ok()) {
        ShowStatusLine(w, Text(Msg::ObjectiveTypeChanged));
        co_return;
    }
    ShowStatusLine(w, Text(Msg::ReplyTimeout));
    w.sensor.liveModeStopped = true;
    if (sensorlink::SensorLink* current = w.sensor.port.openLink())
        co_await current->stop(sensorlink::StopSends::Nothing);
}

void ResetEvaluationGraph(Window& w) {
    const procedures::AxisRange range =
        procedures::GraphResetRange(w.sensor.profile.rangeWord, w.sensor.profile.maxPixel);
    tk::SetAxisRange(w.shell.mainPanel, MAINPANEL_EvaluationGraph, tk::AXIS_X, true, range.minimum,
                     range.maximum);
    tk::DeleteGraphPlot(w.shell.mainPanel, MAINPANEL_EvaluationGraph, -1);
}

} // namespace

int CC_TBOXShowHideCalib(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_RIGHT_DOUBLE_CLICK)
        ToggleObjectiveControls(w);
    return 0;
}

int CC_WriteXFLASH(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_LEFT_CLICK)
        ShowStatusLine(w, Text(Msg::ObjectiveTypeChanging));
    else if (event == tk::EVENT_COMMIT)
        StartOperation(w, ChangeObjectiveType(w));
    return 0;
}

int CC_ReadXFLASH(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_COMMIT)
        ResetEvaluationGraph(w);
    return 0;
}
