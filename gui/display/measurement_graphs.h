// The measurement displays, the output lamps, the evaluation graph and the roll graph, drawn from the
// current MeasurementValues, the ParameterSet and the sensor profile.
#pragma once

struct Window;

// Numeric displays, lamps, colours, the parameter inputs the sensor reports back, the evaluation graph.
void ShowMeasurement(Window& w);
// The roll graph's six traces, each with its colour.
void ShowRollGraphTraces(Window& w);
// Adds the current sample to the roll history and hands the whole history to the roll graph.
void PlotRollGraph(Window& w);
