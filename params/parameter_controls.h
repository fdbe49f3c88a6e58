// Callbacks of the parameter controls, the memory-target radio buttons and SEND/GET.
#pragma once

void RegisterParameterCallbacks();
// Makes `target` (RAM, EEPROM or FILE) the memory of SEND and GET and sets the three radio buttons to match.
void SelectMemoryTarget(int target);
