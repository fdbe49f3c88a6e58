/*
 * Turns the sensor's current measurement, parameters and profile into what the main form shows.
 * ShowMeasurement fills the number displays, lamps, colours and evaluation graph, while
 * PlotRollGraph adds one sample to the roll history and redraws the strip chart. Both derive a
 * fresh view first and both write the tolerance lengths and limit colour, so neither relies on the
 * other having run. ShowRollGraphTraces only sets up the traces and leaves the history alone.
 */
#include "gui/display/measurement_graphs.h"
#include "gui/window/window.h"

#include "gui/window/calibration_view.h"
#include "gui/window/parameter_pages.h"

#include "core/control_rules.h"
#include "core/display_math.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"

namespace {

display::MeasurementView CurrentView(Window& w) {
    return display::DeriveMeasurementView(w.sensor.measurement(), w.sensor.params(), w.sensor.profile());
}

// Displays, lamps and colours are written only when they change: setting a display re-lays out its text
// and repaints it even for the same value, and this runs for every reply.
void SetInt(QWidget* control, int value) {
    // The comparison is with the control itself, not a remembered value, so a display changed
    // elsewhere is corrected at the next call.
    if (tk::GetCtrlInt(control) != value)
        tk::SetCtrlInt(control, value);
}

void SetDouble(QWidget* control, double value) {
    // Compared exactly, without a tolerance; a NaN differs even from itself and would be written
    // at every call.
    if (tk::GetCtrlDouble(control) != value)
        tk::SetCtrlDouble(control, value);
}

void SetLamp(QWidget* control, bool on) {
    SetInt(control, on ? 1 : 0);
}

// The same for a parameter control, which keeps what it shows.
void SetParameter(Window& w, params::FieldRef field, int value) {
    if (ShownParameter(w, field) != value)
        ShowParameter(w, field, value);
}

void SetColour(QWidget* control, std::uint32_t rgb) {
    if (tk::GetCtrlColor(control) != rgb)
        tk::SetCtrlColor(control, rgb);
}

void ShowToleranceLengths(Window& w, const display::MeasurementView& v) {
    SetDouble(MainForm(w).upperToleranceMmDisplay, v.upperToleranceLength);
    SetDouble(MainForm(w).lowerToleranceMmDisplay, v.lowerToleranceLength);
}

void ShowLimitColour(Window& w, const display::MeasurementView& v) {
    SetColour(MainForm(w).measuredValueDisplay, v.limitColour);
    SetColour(MainForm(w).lengthDisplay, v.limitColour);
}

// Positions are pixels from 1 to maxPixel. Cursors 2 and 3 mark the evaluation range, cursor 1 the
// view's own position.
void DrawEvaluationGraph(Window& w, const display::MeasurementView& v) {
    QCustomPlot* graph = MainForm(w).evaluationGraph;
    const auto& p0 = w.sensor.params().para0;
    constexpr double kCursorHeight = 0.75;
    tk::SetAxisRange(graph, tk::AXIS_X, true, 1.0, w.sensor.profile().maxPixel);
    tk::SetGraphCursor(graph, 2, p0.evalBegin, kCursorHeight);
    tk::SetGraphCursor(graph, 3, p0.evalEnd, kCursorHeight);
    // Plots of the previous call go before the new rectangles are added, or they would pile up.
    tk::DeleteGraphPlot(graph, -1);
    tk::SetGraphCursor(graph, 1, v.cursor, kCursorHeight);
    if (v.hasShadow)
        tk::PlotRectangle(graph, v.shadow.x1, 0.25, v.shadow.x2, 1.0, display::kRed, display::kRed);
    // The bands reach from 0 to 0.35 and the shadow from 0.25 to 1.0, so they overlap in height
    // between 0.25 and 0.35.
    for (int i = 0; i < v.bands.count; ++i)
        tk::PlotRectangle(graph, v.bands.band[i].x1, 0.0, v.bands.band[i].x2, 0.35, display::kGreen,
                          display::kGreen);
}

} // namespace

void ShowMeasurement(Window& w) {
    const MeasurementValues& m = w.sensor.measurement();
    const auto& p0 = w.sensor.params().para0;
    const auto& p1 = w.sensor.params().para1;
    const Ui::MainPanel& main = MainForm(w);
    const display::MeasurementView v = CurrentView(w);

    SetInt(main.leftEdgeDisplay, m.leftEdge);
    SetInt(main.rightEdgeDisplay, m.rightEdge);
    SetInt(main.measuredValueDisplay, m.measValue);
    SetInt(main.analogMaxDisplay, m.heldMaximum);
    SetInt(main.analogMinDisplay, m.heldMinimum);
    SetInt(main.triggerPixelsDisplay, m.triggerPixelCount);

    const display::Lamps lamps = display::OutputLamps(m.outputState);
    SetLamp(main.output1Lamp, lamps.first);
    SetLamp(main.output2Lamp, lamps.second);

    // With the trigger mode at 0 the colour stays as it was.
    if (p1.intTriggerMode > 0)
        SetColour(main.triggerPixelsDisplay,
                  display::TriggerPixelColour(m.triggerPixelCount, p1.triggerPixel));

    SetInt(main.analogOutDisplay, v.analogOutput);

    // The live values go into the parameter controls only once a reply has given them: until then the
    // controls keep the set's values, which SEND sends back unchanged.
    if (w.sensor.measured() && rules::PowerIsLive(p0.powerMode, w.sensor.profile().firmwareVersion))
        SetParameter(w, params::P0(&params::Para0::power), m.powerLevel);

    if (w.sensor.measured() && p1.toleranceMode > 0) {
        // The set's mode opens this block, but the mode shown on the page picks the source. With 1
        // in the set and 0 shown, both controls get the set's own tolerances; with 1 shown, both
        // get the one reported value.
        const bool reported = ShownWord(w, params::P1(&params::Para1::toleranceMode)) > 0;
        SetParameter(w, params::P0(&params::Para0::upperTolerance),
                     reported ? m.reportedTolerance : p0.upperTolerance);
        SetParameter(w, params::P0(&params::Para0::lowerTolerance),
                     reported ? m.reportedTolerance : p0.lowerTolerance);
    }

    SetDouble(main.lengthDisplay, v.length);
    ShowToleranceLengths(w, v);
    ShowLimitColour(w, v);

    if (w.procedures.step1On)
        CalibrationViewOf(w).showMeasuredWidth(m.measValue);

    DrawEvaluationGraph(w, v);

    // Taken from the parameter set, not the reply, so it is written even before the first
    // measurement.
    SetParameter(w, params::P0(&params::Para0::teachValue), p0.teachValue);
}

// Each call pushes a sample: calling it again merely to repaint would enter the same measurement
// twice.
void PlotRollGraph(Window& w) {
    QCustomPlot* graph = MainForm(w).rollGraph;
    const display::MeasurementView v = CurrentView(w);
    ShowToleranceLengths(w, v);
    ShowLimitColour(w, v);
    display::PushRollSample(w.roll.values, v.rollSample);

    tk::SetStripPointsPerScreen(graph, display::kRollPointsPerScreen);
    if (w.view.rollZoomed)
        tk::SetAxisRange(graph, tk::AXIS_Y, true, v.zoom.bottom, v.zoom.top);
    else
        tk::SetAxisRange(graph, tk::AXIS_Y, true, 0.0, w.sensor.profile().maxPixel);
    tk::SetStripTraces(graph, display::kRollTraces);
    // Traces count from 1 and the colour table from 0, so trace 1 takes entry 0.
    for (int trace = 1; trace <= display::kRollTraces; ++trace)
        tk::SetTraceColor(graph, trace, display::kRollTraceColors[trace - 1]);
    tk::PlotStripChart(graph, w.roll.values, display::kRollValues);
}

// Unlike PlotRollGraph, this also makes the traces visible; it changes neither the axis range nor
// the samples.
void ShowRollGraphTraces(Window& w) {
    QCustomPlot* roll = MainForm(w).rollGraph;
    tk::SetStripTraces(roll, display::kRollTraces);
    for (int trace = 1; trace <= display::kRollTraces; ++trace) {
        tk::SetTraceColor(roll, trace, display::kRollTraceColors[trace - 1]);
        tk::SetTraceVisible(roll, trace, true);
    }
}
