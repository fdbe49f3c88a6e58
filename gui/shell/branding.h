// The header strip of the main window: banner colour, logo, contact lines, program name and version.
#pragma once

void ShowBranding();
