// The header strip of the main window: banner colour, logo, contact lines, program name and version.
#pragma once

struct Window;

void ShowBranding(Window& w);
