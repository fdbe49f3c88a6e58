// The one ParameterSet of the tool and the frame-word operations over it.
#pragma once
#include "core/memory_target.h"
#include "core/parameter_set.h"

#include <string>

struct ParamState {
    params::ParameterSet set;
    int memoryTarget = MEMORY_RAM;
    // Folder of the parameter file last chosen for GET or SEND, where the next file dialog opens; empty
    // until one was chosen.
    std::string parameterFileFolder;
};

extern ParamState gParams;
void ResetParamState();

// Validates the whole ParameterSet against the current MaxPixel.
void ValidateParameterSet();
