// Parameter files: the ParameterSet as INI text with sections PARA0 and PARA1, keys named after the fields.
#pragma once
#include "core/parameter_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ini {
class Document;
}

namespace params {

// What reading a parameter file did not take as it stood. Every list is empty after a complete read.
struct ParameterFileReport {
    struct Key {
        std::string section;
        std::string key;
    };
    // A value that is no number of its field's kind; the field keeps its value.
    struct Unreadable {
        Key where;
        std::string value; // as the file holds it
    };
    // A value taken from the file that validation will change.
    struct Clamped {
        Key where;
        std::uint32_t value;   // as taken
        std::uint32_t becomes; // after validation
    };
    std::vector<Key> missing; // keys the file lacks; their fields keep their values
    std::vector<Unreadable> unreadable;
    std::vector<Clamped> clamped;

    bool Complete() const { return missing.empty() && unreadable.empty() && clamped.empty(); }
};

// The file's content: CR LF lines, "key = value", an empty line after each section, slopes as signed 32-bit.
ini::Document ParameterDocument(const ParameterSet& set);
// Writes the file; false when it cannot be written.
bool SaveParameterFile(const ParameterSet& set, const std::string& path);
// Takes every key found (any case, any order) into `set` when its value is a whole number of the field's
// kind: 0..65535 for the 16-bit fields; for the slopes any 32-bit reading, signed as written or unsigned.
// Missing keys and other values leave their field alone. Nothing is validated here; the report names what
// validation against `maxPixel` will change among the values taken. Without `maxPixel` (no sensor known, the
// file taken as written) nothing is named as out of range.
ParameterFileReport TakeParameters(ParameterSet& set, const ini::Document& doc,
                                   std::optional<std::uint16_t> maxPixel);
// True when PARA0 or PARA1 holds at least one of the parameter keys, whatever its value.
bool HoldsParameters(const ini::Document& doc);
// Reads the file into `set`; none (and `set` unchanged) when it cannot be read or holds no parameter key
// (a truncated, binary or foreign file).
std::optional<ParameterFileReport> LoadParameterFile(ParameterSet& set, const std::string& path,
                                                     std::optional<std::uint16_t> maxPixel);

// The StatusLine text of a parameter file read in part, and the full list when a StatusLine of
// `statusWidth` characters cannot hold it: the keys are named while they fit, otherwise counted, and the
// list gives them all.
struct PartialReadTexts {
    std::string status;
    std::string list; // empty when the StatusLine says everything
};
PartialReadTexts DescribePartialRead(const ParameterFileReport& report, std::size_t statusWidth);

} // namespace params
