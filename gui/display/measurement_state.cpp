#include "gui/display/measurement_state.h"

MeasurementValues gMeasurement;
RollHistory gRollHistory;
LiveRequestState gLiveRequest;

void ResetMeasurementState() {
    gMeasurement = MeasurementValues{};
    gRollHistory = RollHistory{};
    gLiveRequest = LiveRequestState{};
}
