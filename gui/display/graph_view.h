// ZOOM and RAW toggles of the live graphs, and the graphs' own help texts.
#pragma once

int CC_TOGGButtonZoom(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_TOGGButtonRaw(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_GRAPHRaw(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_GRAPHVideo(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_GRAPHData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
