/*
 * Defines both global records; the reset also returns all 600 roll values to zero.
 */
#include "gui/display/measurement_state.h"

MeasurementValues gMeasurement;
RollHistory gRollHistory;

void ResetMeasurementState() {
    gMeasurement = MeasurementValues{};
    gRollHistory = RollHistory{};
}
