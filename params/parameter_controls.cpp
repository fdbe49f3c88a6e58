/*
 * Provides an empty registration function; calling it has no effect.
 */
#include "parameter_controls.h"

void RegisterParameterCallbacks() {}
