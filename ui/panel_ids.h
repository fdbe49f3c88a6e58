// Panel resource numbers and control ids of the six panels in ui/*.ui.
// Each constant equals the panelId / ctrlId property set in the matching .ui file.
#pragma once

// Panels (resource numbers)
constexpr int PANEL_MAIN = 3;     // MainPanel: main window
constexpr int PANEL_PARA1 = 4;    // EvaluationPage: first parameter page (PARA 1)
constexpr int PANEL_PARA2 = 5;    // SignalPage: second parameter page (PARA 2)
constexpr int PANEL_RECORDER = 6; // RecorderPanel: data recorder page
constexpr int PANEL_CALIB = 1;    // CalibrationPanel: width calibration and objective type page
constexpr int PANEL_CONNECT = 2;  // ConnectionDialog: connection dialog

// MainPanel (main_panel.ui)
constexpr int MAINPANEL_BTNStop = 3;           // STOP button
constexpr int MAINPANEL_BTNRun = 4;            // RUN button
constexpr int MAINPANEL_BTNVideo = 5;          // VIDEO button
constexpr int MAINPANEL_BTNSend = 6;           // SEND button
constexpr int MAINPANEL_BTNGet = 7;            // GET button
constexpr int MAINPANEL_TOGGBTN_Para1 = 11;    // page button, first parameter page
constexpr int MAINPANEL_TOGGBTN_Recorder = 12; // page button, recorder page
constexpr int MAINPANEL_TOGGBTN_Para2 = 13;    // page button, second parameter page
constexpr int MAINPANEL_TOGGBTN_Calib = 14;    // page button, calibration page
constexpr int MAINPANEL_ButtonReset = 23;      // RESET button, clears the held maximum and minimum
constexpr int MAINPANEL_HelpText1 = 42;        // help box HelpText1
constexpr int MAINPANEL_HelpText2 = 43;        // help box HelpText2
constexpr int MAINPANEL_TOGGBTNConnect = 46;   // CONNECT toggle, opens the connection dialog
constexpr int MAINPANEL_RBTRam = 100;          // RAM memory-target radio button
constexpr int MAINPANEL_RBTEeprom = 101;       // EEPROM memory-target radio button
constexpr int MAINPANEL_RBTFile = 102;         // FILE memory-target radio button
constexpr int MAINPANEL_NEDITEdgeLeft = 103;   // evaluation begin input (Eval-Begin)
constexpr int MAINPANEL_NEDITEdgeRight = 104;  // evaluation end input (Eval-End)
constexpr int MAINPANEL_TOGGButtonZoom = 111;  // ZOOM toggle of the roll graph
constexpr int MAINPANEL_TOGGButtonRaw = 112;   // RAW toggle of the video graph
