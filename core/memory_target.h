// Where SEND and GET move the parameters: the sensor's RAM, its EEPROM, or a parameter file.
#pragma once

enum MemoryTarget : int { MEMORY_RAM = 1, MEMORY_EEPROM = 2, MEMORY_FILE = 3 };
