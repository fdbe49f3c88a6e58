// The window's side of the parameters: the memory SEND and GET use and where the file dialog opens.
#pragma once
#include "core/memory_target.h"

#include <string>

struct ParamState {
    int memoryTarget = MEMORY_RAM;
    // Folder of the parameter file last chosen for GET or SEND, where the next file dialog opens; empty
    // until one was chosen.
    std::string parameterFileFolder;
};
