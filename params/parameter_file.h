// Parameter files: the ParameterSet as INI text with sections PARA0 and PARA1, keys named after the fields.
#pragma once
#include "params/parameter_set.h"

#include <string>

namespace ini {
class Document;
}

namespace params {

// The file's content: CR LF lines, "key = value", an empty line after each section, slopes as signed 32-bit.
ini::Document ParameterDocument(const ParameterSet& set);
// Writes the file; false when it cannot be written.
bool SaveParameterFile(const ParameterSet& set, const std::string& path);
// Takes every key found (any case, any order) into `set`; 16-bit fields keep the low 16 bits, missing or
// non-integer keys leave their field alone. Nothing is validated here.
void TakeParameters(ParameterSet& set, const ini::Document& doc);
// True when PARA0 or PARA1 holds at least one of the parameter keys, whatever its value.
bool HoldsParameters(const ini::Document& doc);
// Reads the file into `set`; false (and `set` unchanged) when it cannot be read or holds no parameter key
// (a truncated, binary or foreign file).
bool LoadParameterFile(ParameterSet& set, const std::string& path);

} // namespace params
