// Comparing the sensor's parameter set with the one to be written, as the window shows it before it writes
// the EEPROM: each field that differs by the name the pages show it by (params::ShownFieldName) and in their
// unit.
#pragma once
#include "core/parameter_diff.h"
#include "core/parameter_set.h"
#include "gui/toolkit/toolkit.h"

#include <cstdint>
#include <string>

struct Window;

// A field's value as its control shows it (a selector's item, a slope in micrometres per pixel).
std::string ShownFieldValue(Window& w, const params::FieldDifference& d, std::uint32_t value);

// The comparison of `held` (the sensor's EEPROM) with `toWrite`: a row for each field that differs, the count
// of those that do not, WRITE and CANCEL; when nothing differs it says so and only closes.
tk::CompareView CompareBeforeWriting(Window& w, const params::ParameterSet& held,
                                     const params::ParameterSet& toWrite);
