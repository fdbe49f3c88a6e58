#include "gui/shell/shell.h"
#include "gui/window/window.h"

#include "gui/display/video_mode.h"
#include "gui/params/control_limits.h"
#include "gui/params/evaluation_page.h"
#include "gui/params/help_texts.h"
#include "gui/params/parameter_controls.h"
#include "gui/params/parameter_display.h"
#include "gui/params/signal_page.h"
#include "gui/procedures/calibration_panel.h"
#include "gui/recorder/data_recorder.h"
#include "gui/recorder/recorder_panel.h"
#include "gui/shell/branding.h"
#include "gui/shell/connection_dialog.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/keyboard_access.h"
#include "gui/shell/main_panel.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/settings.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/procedure_state.h"
#include "gui/window/recorder_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/user_paths.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"

#include <QDate>

#include <algorithm>

// ---- start-up -----------------------------------------------------------------------------------------

namespace {

// Makes a panel class of the window's and has the toolkit adopt it as a page of `parent`, or as the window
// when `parent` is null; its help requests go to the window's help.
template <class Panel> QWidget* MakePanel(Window& w, std::unique_ptr<Panel>& kept, QWidget* parent) {
    kept = std::make_unique<Panel>(w);
    tk::AdoptPanel(parent, kept.get(), kept->controls());
    tk::SetPanelHelp(kept.get(), [&w](QWidget* panel, QWidget* control) {
        const tk::UserActionScope counted(w.userActions);
        RequestHelp(w, panel, control);
    });
    return kept.get();
}

} // namespace

// Defined here, where the panel headers are included: destroying a std::unique_ptr member needs
// the complete type of what it points to.
Window::Window() = default;
Window::~Window() = default;

void LoadPanels(Window& w) {
    InstallAccessibleNames();
    ShellState& shell = w.shell;
    // The main panel first: the pages and the dialog lie on it.
    shell.mainPanel = MakePanel(w, w.mainWindow, nullptr);
    shell.paraPanel1 = MakePanel(w, w.evaluationPage, shell.mainPanel);
    shell.paraPanel2 = MakePanel(w, w.signalPage, shell.mainPanel);
    shell.recorderPanel = MakePanel(w, w.recorderPage, shell.mainPanel);
    shell.calibPanel = MakePanel(w, w.calibrationPage, shell.mainPanel);
    shell.connectPanel = MakePanel(w, w.connectionDialog, shell.mainPanel);
    // What the parameter controls show is kept from the start, and each edit is kept before a panel's own
    // slot looks at it.
    KeepFormValues(w);
    KeepParameterEdits(w);
    w.mainWindow->wireUserActions();
    w.evaluationPage->wireUserActions();
    w.signalPage->wireUserActions();
    w.recorderPage->wireUserActions();
    w.calibrationPage->wireUserActions();
    w.connectionDialog->wireUserActions();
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
    const auto& p0 = w.sensor.params().para0;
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
                              w.sensor.profile().videoFullScale, w.sensor.params().para1.videoThdFix);
    std::copy(std::begin(w.video.videoThresholdLine), std::end(w.video.videoThresholdLine),
              std::begin(w.video.sensorThresholdCurve));
}

namespace {

QCoro::Task<> ConnectAtStartup(Window& w) {
    const HoldDialogButtons held(w);
    if (w.sensor.commType() == 0) {
        const int opened = co_await ConnectSensorPort(w, w.sensor.portNumber(), w.sensor.baudIndex());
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
    for (QWidget* panel : {w.shell.paraPanel1, w.shell.paraPanel2, w.shell.recorderPanel, w.shell.calibPanel})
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
    w.sensor.closePort(w.sensor.portNumber());
    for (QWidget** panel : {&w.shell.paraPanel1, &w.shell.paraPanel2, &w.shell.calibPanel,
                            &w.shell.recorderPanel, &w.shell.connectPanel, &w.shell.mainPanel}) {
        tk::DiscardPanel(*panel);
        *panel = nullptr;
    }
}

int RunApplication(Window& w) {
    LoadPanels(w);
    InitApplication(w);
    // The window is shown first: it repaints while the sensor is connected and identified.
    PlaceAndShowPanels(w);
    ConnectSensorAtStartup(w);
    tk::RunUserInterface();
    ShutdownApplication(w);
    return 0;
}
