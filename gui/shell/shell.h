// The application shell: start-up, the panel set, the main panel's own events, page switching and shut-down.
#pragma once

struct Window;

// Runs the window `w` from loading its panels to its closing: 0 after a normal end.
int RunApplication(Window& w);

// Start-up steps, callable one by one from tests.
// Makes the window's panels and hands them to the toolkit for paging, scaling, help and keyboard order.
void LoadPanels(Window& w);
void InitApplication(Window& w);
// Starts, as an operation of the window, the connection of the settings' port and the identification of
// its sensor, then brings the dependent controls in line; the window may be shown and running meanwhile.
void ConnectSensorAtStartup(Window& w);
void PlaceAndShowPanels(Window& w);
void ShutdownApplication(Window& w);
