#include "gui/procedures/objective_type.h"

#include "core/procedure_math.h"
#include "core/status_texts.h"
#include "gui/procedures/procedure_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "ui/panel_ids.h"

namespace {

constexpr std::uint16_t kCameraResolutionCode = 4; // the camera-type profiles

void ToggleObjectiveControls() {
    if (gProfile.lengthResolutionCode != kCameraResolutionCode)
        return;
    const bool show = gProcedures.objectiveToggle == 0;
    tk::SetCtrlVisible(gShell.calibPanel, CALPANEL_ObjectiveType, show);
    tk::SetCtrlVisible(gShell.calibPanel, CALPANEL_WriteXFLASH, show);
    gProcedures.objectiveToggle = show ? 1 : 0;
}

// Without a confirmation a running live mode ends.
QCoro::Task<> ChangeObjectiveType() {
    const std::uint16_t type = tk::GetCtrlU16(gShell.calibPanel, CALPANEL_ObjectiveType);
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (link && (co_await link->changeObjective(type)).ok()) {
        ShowStatusLine(Text(Msg::ObjectiveTypeChanged));
        co_return;
    }
    ShowStatusLine(Text(Msg::ReplyTimeout));
    gLink.stopRequest = 1;
    if (sensorlink::SensorLink* current = SensorLinkInUse())
        co_await current->stop(sensorlink::StopSends::Nothing);
}

void ResetEvaluationGraph() {
    const procedures::AxisRange range = procedures::GraphResetRange(gProfile.rangeWord, gProfile.maxPixel);
    tk::SetAxisRange(gShell.mainPanel, MAINPANEL_EvaluationGraph, tk::AXIS_X, true, range.minimum,
                     range.maximum);
    tk::DeleteGraphPlot(gShell.mainPanel, MAINPANEL_EvaluationGraph, -1);
}

} // namespace

int CC_TBOXShowHideCalib(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_RIGHT_DOUBLE_CLICK)
        ToggleObjectiveControls();
    return 0;
}

int CC_WriteXFLASH(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_LEFT_CLICK)
        ShowStatusLine(Text(Msg::ObjectiveTypeChanging));
    else if (event == tk::EVENT_COMMIT)
        StartOperation(ChangeObjectiveType());
    return 0;
}

int CC_ReadXFLASH(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_COMMIT)
        ResetEvaluationGraph();
    return 0;
}
