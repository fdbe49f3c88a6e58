// Panel resource numbers of the six panels in ui/*.ui.
#pragma once

constexpr int PANEL_MAIN = 3;     // MainPanel: main window
constexpr int PANEL_PARA1 = 4;    // EvaluationPage: first parameter page (PARA 1)
constexpr int PANEL_PARA2 = 5;    // SignalPage: second parameter page (PARA 2)
constexpr int PANEL_RECORDER = 6; // RecorderPanel: data recorder page
constexpr int PANEL_CALIB = 1;    // CalibrationPanel: width calibration and objective type page
constexpr int PANEL_CONNECT = 2;  // ConnectionDialog: connection dialog
