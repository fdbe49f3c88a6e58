// ZOOM and RAW toggles of the live graphs.
#pragma once

int CC_TOGGButtonZoom(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_TOGGButtonRaw(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
