#include "gui/display/measurement_graphs.h"
#include "gui/shell/window.h"

#include "gui/params/parameter_pages.h"
#include "gui/procedures/calibration_view.h"

#include "core/control_rules.h"
#include "core/display_math.h"
#include "gui/params/param_state.h"
#include "gui/shell/main_form.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

namespace {

display::MeasurementView CurrentView(Window& w) {
    return display::DeriveMeasurementView(w.sensor.measurement, w.sensor.params, w.sensor.profile);
}

// Displays, lamps and colours are written only when they change: setting a display re-lays out its text
// and repaints it even for the same value, and this runs for every reply.
void SetInt(QWidget* control, int value) {
    if (tk::GetCtrlInt(control) != value)
        tk::SetCtrlInt(control, value);
}

void SetInt(int panel, int control, int value) {
    SetInt(tk::CtrlWidget(panel, control), value);
}

void SetDouble(int panel, int control, double value) {
    if (tk::GetCtrlDouble(panel, control) != value)
        tk::SetCtrlDouble(panel, control, value);
}

void SetLamp(int panel, int control, bool on) {
    SetInt(panel, control, on ? 1 : 0);
}

void SetColour(int panel, int control, std::uint32_t rgb) {
    if (tk::GetCtrlColor(panel, control) != rgb)
        tk::SetCtrlColor(panel, control, rgb);
}

void ShowToleranceLengths(Window& w, const display::MeasurementView& v) {
    SetDouble(w.shell.mainPanel, MAINPANEL_UpperToleranceMm, v.upperToleranceLength);
    SetDouble(w.shell.mainPanel, MAINPANEL_LowerToleranceMm, v.lowerToleranceLength);
}

void ShowLimitColour(Window& w, const display::MeasurementView& v) {
    SetColour(w.shell.mainPanel, MAINPANEL_MeasValueDisplay, v.limitColour);
    SetColour(w.shell.mainPanel, MAINPANEL_LengthDisplay, v.limitColour);
}

void DrawEvaluationGraph(Window& w, const display::MeasurementView& v) {
    const int main = w.shell.mainPanel;
    const int graph = MAINPANEL_EvaluationGraph;
    const auto& p0 = w.sensor.params.para0;
    constexpr double kCursorHeight = 0.75;
    tk::SetAxisRange(main, graph, tk::AXIS_X, true, 1.0, w.sensor.profile.maxPixel);
    tk::SetGraphCursor(main, graph, 2, p0.evalBegin, kCursorHeight);
    tk::SetGraphCursor(main, graph, 3, p0.evalEnd, kCursorHeight);
    tk::DeleteGraphPlot(main, graph, -1);
    tk::SetGraphCursor(main, graph, 1, v.cursor, kCursorHeight);
    if (v.hasShadow)
        tk::PlotRectangle(main, graph, v.shadow.x1, 0.25, v.shadow.x2, 1.0, display::kRed, display::kRed);
    for (int i = 0; i < v.bands.count; ++i)
        tk::PlotRectangle(main, graph, v.bands.band[i].x1, 0.0, v.bands.band[i].x2, 0.35, display::kGreen,
                          display::kGreen);
}

} // namespace

void ShowMeasurement(Window& w) {
    const MeasurementValues& m = w.sensor.measurement;
    const auto& p0 = w.sensor.params.para0;
    const auto& p1 = w.sensor.params.para1;
    const int main = w.shell.mainPanel;
    const display::MeasurementView v = CurrentView(w);

    SetInt(main, MAINPANEL_LeftEdgeDisplay, m.leftEdge);
    SetInt(main, MAINPANEL_RightEdgeDisplay, m.rightEdge);
    SetInt(main, MAINPANEL_MeasValueDisplay, m.measValue);
    SetInt(main, MAINPANEL_AnalogMax, m.heldMaximum);
    SetInt(main, MAINPANEL_AnalogMin, m.heldMinimum);
    SetInt(main, MAINPANEL_TriggerPixels, m.triggerPixelCount);

    const display::Lamps lamps = display::OutputLamps(m.outputState);
    SetLamp(main, MAINPANEL_Output1Lamp, lamps.first);
    SetLamp(main, MAINPANEL_Output2Lamp, lamps.second);

    if (p1.intTriggerMode > 0)
        SetColour(main, MAINPANEL_TriggerPixels,
                  display::TriggerPixelColour(m.triggerPixelCount, p1.triggerPixel));

    SetInt(main, MAINPANEL_AnalogOut, v.analogOutput);

    if (rules::PowerIsLive(p0.powerMode, w.sensor.profile.firmwareVersion))
        SetInt(SignalForm(w).powerSlider, m.powerLevel);

    if (p1.toleranceMode > 0) {
        const Ui::EvaluationPage& page = EvaluationForm(w);
        const bool reported = tk::GetCtrlU16(page.toleranceModeSelector) > 0;
        SetInt(page.upperToleranceInput, reported ? m.reportedTolerance : p0.upperTolerance);
        SetInt(page.lowerToleranceInput, reported ? m.reportedTolerance : p0.lowerTolerance);
    }

    SetDouble(main, MAINPANEL_LengthDisplay, v.length);
    ShowToleranceLengths(w, v);
    ShowLimitColour(w, v);

    if (CalibrationView& calibration = CalibrationViewOf(w); calibration.step1On())
        calibration.showMeasuredWidth(m.measValue);

    DrawEvaluationGraph(w, v);

    SetInt(SignalForm(w).teachValueInput, p0.teachValue);
}

void PlotRollGraph(Window& w) {
    const int main = w.shell.mainPanel;
    const int graph = MAINPANEL_GRAPHRaw;
    const display::MeasurementView v = CurrentView(w);
    ShowToleranceLengths(w, v);
    ShowLimitColour(w, v);
    display::PushRollSample(w.roll.values, v.rollSample);

    tk::SetStripPointsPerScreen(main, graph, display::kRollPointsPerScreen);
    if (tk::GetCtrlInt(MainForm(w).zoomButton) != 0)
        tk::SetAxisRange(main, graph, tk::AXIS_Y, true, v.zoom.bottom, v.zoom.top);
    else
        tk::SetAxisRange(main, graph, tk::AXIS_Y, true, 0.0, w.sensor.profile.maxPixel);
    tk::SetStripTraces(main, graph, display::kRollTraces);
    for (int trace = 1; trace <= display::kRollTraces; ++trace)
        tk::SetTraceColor(main, graph, trace, display::kRollTraceColors[trace - 1]);
    tk::PlotStripChart(main, graph, w.roll.values, display::kRollValues);
}

void ShowRollGraphTraces(Window& w) {
    const int panel = w.shell.mainPanel;
    const std::uint32_t colors[] = {0x008000, 0x008000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000};
    tk::SetStripTraces(panel, MAINPANEL_GRAPHRaw, 6);
    for (int trace = 1; trace <= 6; ++trace) {
        tk::SetTraceColor(panel, MAINPANEL_GRAPHRaw, trace, colors[trace - 1]);
        tk::SetTraceVisible(panel, MAINPANEL_GRAPHRaw, trace, true);
    }
}
