/*
 * Holds the global measurement record; the reset assigns a fresh one, so spareWord returns to 1.
 */
#include "measurement_state.h"

MeasurementValues gMeasurement;

void ResetMeasurementState() {
    gMeasurement = MeasurementValues{};
}
