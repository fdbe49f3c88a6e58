// Width calibration on the calibration page: activate (the sensor measures the reference object's width
// while run mode shows it), ACCEPT (width factor = nominal / measured), SAVE (both slopes to the sensor's
// RAM), EXIT (leave without storing, back to the first parameter page).
#pragma once

int CC_CheckStep1(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_ButtonAcceptObject1(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int CC_ButtonSaveCalValues(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int CC_DiscardCalibration(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
