// Everything one window knows and keeps: the sensor it drives and the state of its panels and live modes.
// The program (or a test) creates one per window; its panel classes hold it, its operations hold it for as
// long as they run.
#pragma once
#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_dialog_state.h"
#include "gui/window/graph_view_state.h"
#include "gui/window/param_state.h"
#include "gui/window/procedure_state.h"
#include "gui/window/recorder_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/video_state.h"
#include "model/sensor.h"

#include <memory>

class CalibrationPanel;
class ConnectionSettingsDialog;
class EvaluationPage;
class MainPanel;
class RecorderPanel;
class SignalPage;

// The last 100 samples of the roll graph's six traces, interleaved, oldest first. Kept from one run to the
// next: a new run starts with the history of the last one.
struct RollHistory {
    double values[600] = {};
};

struct Window {
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    model::Sensor sensor;
    ShellState shell;
    ParamState params;
    VideoState video;
    GraphViewState view;
    RollHistory roll;
    RecorderState recorder;
    ProcedureState procedures;
    ConnectionDialogState dialog;
    // The user's actions on this window, counted, and its popups (before the panels, whose
    // slots and help boxes use them, so that they outlive them).
    tk::UserActions userActions;
    tk::Popups popups;
    // The panels: made when they load, kept until the window itself goes, so that an operation that ends
    // after the panels were discarded still finds them.
    std::unique_ptr<MainPanel> mainWindow; // before the pages that lie on it, which go first
    std::unique_ptr<EvaluationPage> evaluationPage;
    std::unique_ptr<SignalPage> signalPage;
    std::unique_ptr<RecorderPanel> recorderPage;
    std::unique_ptr<CalibrationPanel> calibrationPage;
    std::unique_ptr<ConnectionSettingsDialog> connectionDialog;
    // Operations started (StartOperation) and not yet ended.
    int operationsRunning = 0;
};
