#include "parameter_display.h"

void ApplyParameterSet() {}
