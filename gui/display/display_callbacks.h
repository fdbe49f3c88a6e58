// Callbacks of the live display: run and video mode, video threshold, graph view controls.
#pragma once

void RegisterDisplayCallbacks();
