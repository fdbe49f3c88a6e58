// Callbacks of the parameter controls, the memory-target radio buttons and SEND/GET.
#pragma once

void RegisterParameterCallbacks();
