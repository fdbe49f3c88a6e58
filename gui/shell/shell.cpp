#include "gui/shell/shell.h"

#include "gui/display/display_callbacks.h"
#include "gui/display/measurement_state.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/control_limits.h"
#include "gui/params/help_texts.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_controls.h"
#include "gui/params/parameter_display.h"
#include "gui/procedures/procedure_callbacks.h"
#include "gui/procedures/procedure_state.h"
#include "gui/profiles/profile_state.h"
#include "gui/recorder/data_recorder.h"
#include "gui/recorder/recorder_state.h"
#include "gui/shell/branding.h"
#include "gui/shell/connection_dialog.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/keyboard_access.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/settings.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/transfer_mode.h"
#include "gui/shell/user_paths.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "ui/panel_ids.h"

#include <QDate>

#include <algorithm>

void ResetSubsystemState() {
    ResetShellState();
    ResetLinkState();
    ResetParamState();
    ResetProfileState();
    ResetVideoState();
    ResetMeasurementState();
    ResetConnectionDialogState();
    ResetProcedureState();
    ResetRecorderState();
}

void ResetAllState() {
    ResetSubsystemState();
    serial::ResetPortState();
    tk::ResetToolkitState();
}

// ---- start-up -----------------------------------------------------------------------------------------

int LoadPanels() {
    InstallAccessibleNames();
    struct {
        int* handle;
        int parent; // 0: top level, else child of the main panel
        int resource;
    } const panels[] = {
        {&gShell.mainPanel, 0, PANEL_MAIN},   {&gShell.paraPanel1, 1, PANEL_PARA1},
        {&gShell.paraPanel2, 1, PANEL_PARA2}, {&gShell.recorderPanel, 1, PANEL_RECORDER},
        {&gShell.calibPanel, 1, PANEL_CALIB}, {&gShell.connectPanel, 1, PANEL_CONNECT},
    };
    for (const auto& p : panels) {
        *p.handle = tk::LoadPanel(p.parent ? gShell.mainPanel : 0, p.resource);
        if (*p.handle < 0) {
            *p.handle = 0;
            if (gShell.mainPanel > 0)
                tk::DiscardPanel(gShell.mainPanel);
            gShell.mainPanel = gShell.paraPanel1 = gShell.paraPanel2 = 0;
            gShell.recorderPanel = gShell.calibPanel = gShell.connectPanel = 0;
            return -1;
        }
    }
    tk::InstallPanelCallback(gShell.mainPanel, &CC_PANEL);
    return 0;
}

void InitApplication() {
    // Start-up state: every subsystem to its start values; the panel handles and a program folder set
    // beforehand stay.
    const ShellState panels = gShell;
    ResetSubsystemState();
    gShell.programDirOverride = panels.programDirOverride;
    gShell.mainPanel = panels.mainPanel;
    gShell.paraPanel1 = panels.paraPanel1;
    gShell.paraPanel2 = panels.paraPanel2;
    gShell.recorderPanel = panels.recorderPanel;
    gShell.calibPanel = panels.calibPanel;
    gShell.connectPanel = panels.connectPanel;
    gShell.programDir = ProgramDirectory();
    // The controls take their ranges from the limits table before any value is written into them.
    ApplyParameterLimits();
    gLink.noticeSink = &ShowLinkNotice;
    gLink.portLostSink = &OnSensorLineLost;

    ShowBranding();

    gShell.settingsPath = SettingsFilePath(gShell.programDir);
    LoadSettings(gShell.settingsPath);

    gShell.recorderFilePath = DefaultDataPath("RECORD.DAT");
    tk::SetCtrlString(gShell.recorderPanel, RECPANEL_FileName, gShell.recorderFilePath);
    tk::SetCtrlTooltip(gShell.recorderPanel, RECPANEL_FileName, gShell.recorderFilePath);
    tk::SetCtrlString(gShell.recorderPanel, RECPANEL_Date,
                      QDate::currentDate().toString("MM-dd-yyyy").toStdString());

    // Evaluation graph: the three cursors and the tolerance rectangle of the set point.
    const auto& p0 = gParams.set.para0;
    const int main = gShell.mainPanel;
    tk::DeleteGraphPlot(main, MAINPANEL_EvaluationGraph, -1);
    tk::SetAxisRange(main, MAINPANEL_EvaluationGraph, tk::AXIS_Y, true, 0.0, 1.0);
    // Its few pixels of height have room for the labels 0 and 1 only.
    tk::SetAxisTickStep(main, MAINPANEL_EvaluationGraph, tk::AXIS_Y, 1.0);
    tk::SetGraphCursor(main, MAINPANEL_EvaluationGraph, 1, p0.teachValue, 1.0);
    tk::SetGraphCursor(main, MAINPANEL_EvaluationGraph, 2, p0.evalBegin, 1.0);
    tk::SetGraphCursor(main, MAINPANEL_EvaluationGraph, 3, p0.evalEnd, 1.0);
    tk::PlotRectangle(main, MAINPANEL_EvaluationGraph, static_cast<double>(p0.teachValue - p0.lowerTolerance),
                      0.0, static_cast<double>(p0.teachValue + p0.upperTolerance), 0.25, 0x00FF00, 0x00FF00);

    // Display arrays.
    for (int i = 0; i < VideoState::kPoints; ++i)
        gVideo.videoPointPositions[i] = i;
    params::FillThresholdLine(gVideo.videoThresholdLine, VideoState::kPoints, gProfile.videoFullScale,
                              gParams.set.para1.videoThdFix);
    std::copy(std::begin(gVideo.videoThresholdLine), std::end(gVideo.videoThresholdLine),
              std::begin(gVideo.sensorThresholdCurve));
}

namespace {

QCoro::Task<> ConnectAtStartup() {
    const HoldDialogButtons held;
    if (gLink.commType == 0) {
        const int opened = co_await ConnectSensorPort(gLink.portNumber, gLink.baudIndex);
        if (opened == 0)
            co_await IdentifySensor();
        else
            ShowConnectDialogAfterFailedEcho(); // with the reason on its status and hint lines
    }
    RefreshDependentControls();
}

// The window closes once running loops had a moment to end on the stop request.
QCoro::Task<> CloseWindow() {
    constexpr double kLoopsEnd = 0.2;
    EndLiveMode();
    co_await SleepFor(kLoopsEnd);
    serial::CloseCom(gLink.portNumber);
    tk::QuitUserInterface(0);
}

} // namespace

void ConnectSensorAtStartup() {
    StartOperation(ConnectAtStartup());
}

void PlaceAndShowPanels() {
    for (int panel : {gShell.paraPanel1, gShell.paraPanel2, gShell.recorderPanel, gShell.calibPanel})
        tk::SetPanelPos(panel, 105, 8);
    tk::SetPanelPos(gShell.connectPanel, 278, 336);
    tk::DisplayPanel(gShell.mainPanel);
    tk::DisplayPanel(gShell.paraPanel1);
    ArrangeKeyboardAccess();
    tk::SetActivePanel(gShell.mainPanel);
    tk::SetActiveCtrl(gShell.mainPanel, MAINPANEL_BTNStop);
}

void ShutdownApplication() {
    tk::DiscardComboBox(gShell.connectPanel, CONNECTPANEL_NetAddress);
    serial::CloseCom(gLink.portNumber);
    for (int* panel : {&gShell.paraPanel1, &gShell.paraPanel2, &gShell.calibPanel, &gShell.recorderPanel,
                       &gShell.connectPanel, &gShell.mainPanel}) {
        tk::DiscardPanel(*panel);
        *panel = 0;
    }
}

int RunApplication() {
    RegisterAllCallbacks();
    if (LoadPanels() < 0)
        return -1;
    InitApplication();
    // The window is shown first: it repaints while the sensor is connected and identified.
    PlaceAndShowPanels();
    ConnectSensorAtStartup();
    tk::RunUserInterface();
    ShutdownApplication();
    return 0;
}

// ---- main panel ---------------------------------------------------------------------------------------

int CC_PANEL(int panel, int event, void* /*callbackData*/, int /*eventData1*/, int /*eventData2*/) {
    switch (event) {
    case tk::EVENT_CLOSE:
        SaveSettings(gShell.settingsPath);
        StartOperation(CloseWindow());
        break;
    case tk::EVENT_PANEL_SIZE: {
        const std::uint32_t colors[] = {0x008000, 0x008000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000};
        tk::SetStripTraces(panel, MAINPANEL_GRAPHRaw, 6);
        for (int trace = 1; trace <= 6; ++trace) {
            tk::SetTraceColor(panel, MAINPANEL_GRAPHRaw, trace, colors[trace - 1]);
            tk::SetTraceVisible(panel, MAINPANEL_GRAPHRaw, trace, true);
        }
        break;
    }
    case tk::EVENT_RIGHT_DOUBLE_CLICK:
        tk::SetPanelSize(panel, 548, 780);
        tk::CenterPanel(panel);
        break;
    default:
        break;
    }
    return 0;
}

// ---- page toggles -------------------------------------------------------------------------------------

namespace {

struct Page {
    int button;
    int* panel;
};

const Page kPages[] = {{MAINPANEL_TOGGBTN_Para1, &gShell.paraPanel1},
                       {MAINPANEL_TOGGBTN_Para2, &gShell.paraPanel2},
                       {MAINPANEL_TOGGBTN_Recorder, &gShell.recorderPanel},
                       {MAINPANEL_TOGGBTN_Calib, &gShell.calibPanel}};

int TogglePage(int panel, int control, int event) {
    if (event == tk::EVENT_LEFT_CLICK) {
        for (const Page& page : kPages)
            if (page.button != control)
                tk::SetCtrlInt(panel, page.button, 0);
    } else if (event == tk::EVENT_COMMIT) {
        tk::SetCtrlInt(panel, control, 1);
        for (const Page& page : kPages)
            if (page.button != control)
                tk::HidePanel(*page.panel);
        for (const Page& page : kPages)
            if (page.button == control)
                tk::DisplayPanel(*page.panel);
    }
    return 0;
}

} // namespace

int CC_TOGGBTN_Para1(int panel, int control, int event, void*, int, int) {
    return TogglePage(panel, control, event);
}
int CC_TOGGBTN_Para2(int panel, int control, int event, void*, int, int) {
    return TogglePage(panel, control, event);
}
int CC_TOGGBTN_Recorder(int panel, int control, int event, void*, int, int) {
    return TogglePage(panel, control, event);
}
int CC_TOGGBTN_Calib(int panel, int control, int event, void*, int, int) {
    return TogglePage(panel, control, event);
}

void RegisterAllCallbacks() {
    tk::RegisterCallback("CC_TOGGBTN_Para1", &CC_TOGGBTN_Para1);
    tk::RegisterCallback("CC_TOGGBTN_Para2", &CC_TOGGBTN_Para2);
    tk::RegisterCallback("CC_TOGGBTN_Recorder", &CC_TOGGBTN_Recorder);
    tk::RegisterCallback("CC_TOGGBTN_Calib", &CC_TOGGBTN_Calib);
    RegisterParameterCallbacks();
    RegisterDisplayCallbacks();
    RegisterConnectionDialogCallbacks();
    RegisterTransferModeCallbacks();
    RegisterProcedureCallbacks();
    RegisterRecorderCallbacks();
    RegisterHelpCallbacks(); // last: gives every remaining control with a help text its right click
}
