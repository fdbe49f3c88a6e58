// The memory that SEND and GET use (RAM, EEPROM or FILE), chosen by three radio buttons.
#pragma once

struct Window;

// Makes `target` (RAM, EEPROM or FILE) the memory of SEND and GET and sets the three radio buttons to match.
void SelectMemoryTarget(Window& w, int target);
