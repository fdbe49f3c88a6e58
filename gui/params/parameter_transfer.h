// Moving the ParameterSet between the tool and the sensor, one frame per transaction, and gathering the
// parameter controls into it.
#pragma once
#include <cstdint>

// Reads the parameter controls into the ParameterSet (no validation) and refreshes the fixed threshold line.
// Returns false, with the ParameterSet unchanged, when a slope field holds a value that does not fit.
bool CollectParameters();
// Fetches frame `frame` from RAM or EEPROM; after frame 1 (and for FILE) shows the set in the controls.
void ReadParameterFrame(int target, std::uint16_t frame);
// Sends frame `frame` to EEPROM (target 2) or RAM (anything else).
void WriteParameterFrame(int target, std::uint16_t frame);
