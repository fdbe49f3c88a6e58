// The window's side of the parameters: what the controls show, the memory SEND and GET use and where the
// file dialog opens.
#pragma once
#include "core/control_rules.h"
#include "core/memory_target.h"
#include "core/parameter_file.h"
#include "gui/window/shown_values.h"

#include <optional>
#include <string>

struct ParamState {
    int memoryTarget = MEMORY_RAM;
    // What the parameter controls show (ShownModes() gives the modes among it).
    ShownParameters shown;
    // Folder of the parameter file last chosen for GET or SEND, where the next file dialog opens; empty
    // until one was chosen.
    std::string parameterFileFolder;
    // The parameter file the pages were last loaded from and the source its [SOURCE] section names (none
    // without one); forgotten as the pages take a set from the sensor.
    std::string pagesFile;
    std::optional<params::ParameterFileSource> pagesFileSource;
};
