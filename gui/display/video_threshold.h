// The video threshold: FIXED line or AUTO curve, the slider that sets it, and storing the AUTO threshold
// in the sensor.
#pragma once
#include "link/sensor_link.h"

#include <qcoro/qcorotask.h>

#include <cstdint>

struct Window;

int CC_SLIDEVideoThreshold(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
int CC_DROPvthdmode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_CBTNSaveThreshold(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);

// Sends the AUTO threshold (and the CurveSwitch value) to the sensor and reports the acknowledgement.
QCoro::Task<> SaveAutoThreshold(Window& w, sensorlink::SensorLink& link, std::uint16_t threshold,
                                std::uint16_t switchValue);
