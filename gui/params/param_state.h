// The window's side of the parameters: the memory SEND and GET use and where the file dialog opens.
#pragma once
#include "core/control_rules.h"
#include "core/memory_target.h"

#include <string>

struct ParamState {
    int memoryTarget = MEMORY_RAM;
    // The modes the pages' selectors show: the set's when a set is shown, the sensor profile's where it
    // presets one, else the user's choice. The transfer mode is the recorder page's own (its items follow the
    // profile). The rules and the live display read them here.
    rules::Modes shownModes;
    // Folder of the parameter file last chosen for GET or SEND, where the next file dialog opens; empty
    // until one was chosen.
    std::string parameterFileFolder;
};
