#include "gui/shell/shell.h"
#include "gui/shell/window.h"

#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/control_limits.h"
#include "gui/params/evaluation_page.h"
#include "gui/params/help_texts.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_controls.h"
#include "gui/params/parameter_display.h"
#include "gui/params/signal_page.h"
#include "gui/procedures/calibration_panel.h"
#include "gui/procedures/procedure_state.h"
#include "gui/recorder/data_recorder.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/recorder/recorder_state.h"
#include "gui/shell/branding.h"
#include "gui/shell/connection_dialog.h"
#include "gui/shell/connection_form.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/keyboard_access.h"
#include "gui/shell/main_form.h"
#include "gui/shell/main_panel.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/settings.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/user_paths.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

#include <QDate>

#include <algorithm>

// ---- start-up -----------------------------------------------------------------------------------------

namespace {

// A panel made and kept by the window: a page of the main panel, or the main panel itself.
template <class Panel, class... Arguments>
int AdoptPanel(std::unique_ptr<Panel>& kept, int parent, int resource, Arguments&... arguments) {
    kept = std::make_unique<Panel>(arguments...);
    std::vector<QWidget*> controls;
    if constexpr (requires { kept->controls(); })
        controls = kept->controls();
    return tk::AdoptPanel(parent, kept.get(), resource, controls);
}

} // namespace

Window::Window() = default;
Window::~Window() = default;

int LoadPanels(Window& w) {
    InstallAccessibleNames();
    ShellState& shell = w.shell;
    const auto loaded = [&w](int& handle, int adopted) {
        handle = std::max(adopted, 0);
        if (handle > 0)
            tk::SetPanelHelp(handle, [&w](int panel, QWidget* control) { RequestHelp(w, panel, control); });
        return handle > 0;
    };
    // In this order, each after the one before it has loaded (the pages lie on the main panel).
    const bool all =
        loaded(shell.mainPanel, AdoptPanel(w.mainWindow, 0, PANEL_MAIN, w)) &&
        loaded(shell.paraPanel1, AdoptPanel(w.evaluationPage, shell.mainPanel, PANEL_PARA1, w)) &&
        loaded(shell.paraPanel2, AdoptPanel(w.signalPage, shell.mainPanel, PANEL_PARA2, w)) &&
        loaded(shell.recorderPanel, AdoptPanel(w.recorderPage, shell.mainPanel, PANEL_RECORDER, w)) &&
        loaded(shell.calibPanel, AdoptPanel(w.calibrationPage, shell.mainPanel, PANEL_CALIB, w)) &&
        loaded(shell.connectPanel, AdoptPanel(w.connectionDialog, shell.mainPanel, PANEL_CONNECT, w));
    if (!all) {
        if (shell.mainPanel > 0)
            tk::DiscardPanel(shell.mainPanel);
        shell.mainPanel = shell.paraPanel1 = shell.paraPanel2 = 0;
        shell.recorderPanel = shell.calibPanel = shell.connectPanel = 0;
        return -1;
    }
    return 0;
}

void InitApplication(Window& w) {
    if (w.shell.programDir.empty())
        w.shell.programDir = ProgramDirectory();
    // The controls take their ranges from the limits table before any value is written into them.
    ApplyParameterLimits(w);
    WatchForPortLoss(w);

    ShowBranding(w);

    w.shell.settingsPath = SettingsFilePath(w.shell.programDir);
    LoadSettings(w, w.shell.settingsPath);

    w.shell.recorderFilePath = DefaultDataPath(w, "RECORD.DAT");
    w.recorderPage->showFile(w.shell.recorderFilePath);
    w.recorderPage->showDate(QDate::currentDate().toString("MM-dd-yyyy").toStdString());

    // Evaluation graph: the three cursors and the tolerance rectangle of the set point.
    const auto& p0 = w.sensor.params.para0;
    QCustomPlot* graph = MainForm(w).evaluationGraph;
    tk::DeleteGraphPlot(graph, -1);
    tk::SetAxisRange(graph, tk::AXIS_Y, true, 0.0, 1.0);
    // Its few pixels of height have room for the labels 0 and 1 only.
    tk::SetAxisTickStep(graph, tk::AXIS_Y, 1.0);
    tk::SetGraphCursor(graph, 1, p0.teachValue, 1.0);
    tk::SetGraphCursor(graph, 2, p0.evalBegin, 1.0);
    tk::SetGraphCursor(graph, 3, p0.evalEnd, 1.0);
    tk::PlotRectangle(graph, static_cast<double>(p0.teachValue - p0.lowerTolerance), 0.0,
                      static_cast<double>(p0.teachValue + p0.upperTolerance), 0.25, 0x00FF00, 0x00FF00);

    // Display arrays.
    for (int i = 0; i < VideoState::kPoints; ++i)
        w.video.videoPointPositions[i] = i;
    params::FillThresholdLine(w.video.videoThresholdLine, VideoState::kPoints,
                              w.sensor.profile.videoFullScale, w.sensor.params.para1.videoThdFix);
    std::copy(std::begin(w.video.videoThresholdLine), std::end(w.video.videoThresholdLine),
              std::begin(w.video.sensorThresholdCurve));
}

namespace {

QCoro::Task<> ConnectAtStartup(Window& w) {
    const HoldDialogButtons held(w);
    if (w.sensor.commType == 0) {
        const int opened = co_await ConnectSensorPort(w, w.sensor.portNumber, w.sensor.baudIndex);
        if (opened == 0)
            co_await IdentifySensor(w);
        else
            ShowConnectDialogAfterFailedEcho(w); // with the reason on its status and hint lines
    }
    RefreshDependentControls(w);
}

} // namespace

void ConnectSensorAtStartup(Window& w) {
    StartOperation(w, ConnectAtStartup(w));
}

void PlaceAndShowPanels(Window& w) {
    for (int panel : {w.shell.paraPanel1, w.shell.paraPanel2, w.shell.recorderPanel, w.shell.calibPanel})
        tk::SetPanelPos(panel, 105, 8);
    tk::SetPanelPos(w.shell.connectPanel, 278, 336);
    tk::DisplayPanel(w.shell.mainPanel);
    tk::DisplayPanel(w.shell.paraPanel1);
    ArrangeKeyboardAccess(w);
    tk::SetActivePanel(w.shell.mainPanel);
    MainForm(w).stopButton->setFocus(Qt::OtherFocusReason);
}

void ShutdownApplication(Window& w) {
    if (w.connectionDialog)
        tk::DiscardComboBox(ConnectionForm(w).networkAddressInput);
    w.sensor.closePort(w.sensor.portNumber);
    for (int* panel : {&w.shell.paraPanel1, &w.shell.paraPanel2, &w.shell.calibPanel, &w.shell.recorderPanel,
                       &w.shell.connectPanel, &w.shell.mainPanel}) {
        tk::DiscardPanel(*panel);
        *panel = 0;
    }
}

int RunApplication(Window& w) {
    if (LoadPanels(w) < 0)
        return -1;
    InitApplication(w);
    // The window is shown first: it repaints while the sensor is connected and identified.
    PlaceAndShowPanels(w);
    ConnectSensorAtStartup(w);
    tk::RunUserInterface();
    ShutdownApplication(w);
    return 0;
}
