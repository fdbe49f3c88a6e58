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
constexpr int MAINPANEL_BTNSend = 6;           // SEND button
constexpr int MAINPANEL_BTNGet = 7;            // GET button
constexpr int MAINPANEL_AnalogOut = 18;        // analog output display
constexpr int MAINPANEL_AnalogMax = 19;        // held maximum display (HeldMaximum)
constexpr int MAINPANEL_PortNumber = 20;       // port number display
constexpr int MAINPANEL_TriggerPixels = 21;    // trigger-pixel display (TriggerPixelCount)
constexpr int MAINPANEL_AnalogMin = 22;        // held minimum display (HeldMinimum)
constexpr int MAINPANEL_AnalogExtra = 26; // analog-output group frame (shown and hidden with 18, 19, 22, 23)
constexpr int MAINPANEL_UpperToleranceMm = 30;  // upper tolerance length display, millimetres
constexpr int MAINPANEL_LowerToleranceMm = 31;  // lower tolerance length display, millimetres
constexpr int MAINPANEL_Banner = 34;            // banner of the logo header (decoration)
constexpr int MAINPANEL_StatusLine = 35;        // StatusLine, progress and error texts
constexpr int MAINPANEL_EvaluationGraph = 38;   // EvaluationGraph, pixel line with edges, cursors and bands
constexpr int MAINPANEL_Logo = 39;              // maker's logo picture
constexpr int MAINPANEL_GRAPHRaw = 40;          // RollGraph, six-trace strip chart of the last 100 values
constexpr int MAINPANEL_RBTRam = 100;           // RAM memory-target radio button
constexpr int MAINPANEL_RBTEeprom = 101;        // EEPROM memory-target radio button
constexpr int MAINPANEL_RBTFile = 102;          // FILE memory-target radio button
constexpr int MAINPANEL_LeftEdgeDisplay = 105;  // left edge display (LeftEdge, pixels)
constexpr int MAINPANEL_RightEdgeDisplay = 106; // right edge display (RightEdge, pixels)
constexpr int MAINPANEL_MeasValueDisplay = 107; // measured value display (MeasValue, pixels)
constexpr int MAINPANEL_LengthDisplay = 108;    // length display (MeasLength, millimetres)
constexpr int MAINPANEL_Output1Lamp = 109;      // output lamp 1 (first digital output)
constexpr int MAINPANEL_Output2Lamp = 110;      // output lamp 2 (second digital output)
constexpr int MAINPANEL_GRAPHVideo = 113;       // VideoGraph, CCD intensity profile and video threshold
constexpr int MAINPANEL_GRAPHData = 114;        // SpareGraph, third graph sharing the roll graph's place
