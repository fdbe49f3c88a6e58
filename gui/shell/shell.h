// The application shell: start-up, the panel set, the main panel's own events, page switching and shut-down.
#pragma once

// Program entry after the run-time exists: 0 after a normal end, -1 when a panel cannot be loaded.
int RunApplication();

// Start-up steps, callable one by one from tests.
int LoadPanels(); // 0, or -1 when any panel cannot be loaded (panels loaded so far are discarded)
void InitApplication();
// Starts, as an operation of the window, the connection of the settings' port and the identification of
// its sensor, then brings the dependent controls in line; the window may be shown and running meanwhile.
void ConnectSensorAtStartup();
void PlaceAndShowPanels();
void ShutdownApplication();

// Registers the callbacks of every control with the toolkit.
void RegisterAllCallbacks();
// Resets every subsystem's state to its start values; panel handles are the caller's (start-up).
void ResetSubsystemState();
// Everything back to how the process began: every subsystem's state, the serial port closed and released,
// every panel discarded and the toolkit's registries empty (between tests).
void ResetAllState();

int CC_PANEL(int panel, int event, void* callbackData, int eventData1, int eventData2);
int CC_TOGGBTN_Para1(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_TOGGBTN_Para2(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_TOGGBTN_Recorder(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int CC_TOGGBTN_Calib(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
