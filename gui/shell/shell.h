// The application shell: start-up, the panel set, the main panel's own events, page switching and shut-down.
#pragma once

struct Window;

// Runs the window `w` from loading its panels to its closing: 0 after a normal end, -1 when a panel cannot be
// loaded.
int RunApplication(Window& w);

// Start-up steps, callable one by one from tests.
// Loads the window's panels, each with `w` as its callbacks' data: 0, or -1 when any panel cannot be loaded
// (panels loaded so far are discarded).
int LoadPanels(Window& w);
void InitApplication(Window& w);
// Starts, as an operation of the window, the connection of the settings' port and the identification of
// its sensor, then brings the dependent controls in line; the window may be shown and running meanwhile.
void ConnectSensorAtStartup(Window& w);
void PlaceAndShowPanels(Window& w);
void ShutdownApplication(Window& w);
