// Closing the main window: the settings are saved, what runs ends, the port closes and the event loop
// ends.
#pragma once

struct Window;

// The user closes the window; it goes once running loops had a moment to end on the stop request.
void CloseMainWindow(Window& w);
