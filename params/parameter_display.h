// Shows the whole ParameterSet in the controls, with the dimming that depends on modes and firmware.
#pragma once

void ApplyParameterSet();
