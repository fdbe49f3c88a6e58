// The fields in which two parameter sets differ, in frame order, with both values: what a comparison of a
// file with the sensor, or of RAM with EEPROM, reports.
#pragma once
#include "core/parameter_file.h"
#include "core/parameter_set.h"

#include <cstdint>
#include <string>
#include <vector>

namespace params {

// What a side gives of a field: its value, or none because the parameter file it was read from lacks the
// key or holds no number of the field's kind there (the set then holds a value the file never gave).
enum class Given : std::uint8_t { Value, Missing, Unreadable };

struct FieldDifference {
    const char* section;      // "PARA0" or "PARA1"
    const char* key;          // the field's name, as in parameter files
    bool slope = false;       // a 32-bit slope, micrometres per pixel x 1024
    std::uint32_t first = 0;  // meaningful only when firstGiven is Value
    std::uint32_t second = 0; // likewise
    Given firstGiven = Given::Value;
    Given secondGiven = Given::Value;
    FieldRef field{}; // the field itself
};

std::vector<FieldDifference> DiffParameterSets(const ParameterSet& first, const ParameterSet& second);
// The same for sides read from parameter files: a field a side's report names as missing or unreadable is
// compared as such, not by the value its set holds; it differs from a side that gives a value, and two sides
// that both give none do not differ there. A null report: the side gives every field (a sensor's set).
std::vector<FieldDifference> DiffParameterSets(const ParameterSet& first,
                                               const ParameterFileReport* firstReport,
                                               const ParameterSet& second,
                                               const ParameterFileReport* secondReport);

// A field's value in its own unit: the number for a 16-bit field, micrometres per pixel for a slope.
std::string FieldValueText(std::uint32_t value, bool slope);

} // namespace params
