// Callbacks of the sensor procedures: teach, reset, width calibration, objective type.
#pragma once

void RegisterProcedureCallbacks();
