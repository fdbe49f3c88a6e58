// The objective type of camera models: the hidden selector and change button (shown and hidden by a right
// double-click on the model text), the change command, and the evaluation graph's range reset.
#pragma once

int CC_TBOXShowHideCalib(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
int CC_WriteXFLASH(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_ReadXFLASH(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
