// The fields in which two parameter sets differ, in frame order, with both values: what a comparison of a
// file with the sensor, or of RAM with EEPROM, reports.
#pragma once
#include "core/parameter_set.h"

#include <cstdint>
#include <string>
#include <vector>

namespace params {

struct FieldDifference {
    const char* section; // "PARA0" or "PARA1"
    const char* key;     // the field's name, as in parameter files
    bool slope = false;  // a 32-bit slope, micrometres per pixel x 1024
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

std::vector<FieldDifference> DiffParameterSets(const ParameterSet& first, const ParameterSet& second);

// A field's value in its own unit: the number for a 16-bit field, micrometres per pixel for a slope.
std::string FieldValueText(std::uint32_t value, bool slope);

} // namespace params
