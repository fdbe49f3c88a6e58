// Parameter files: the ParameterSet as INI text with sections PARA0 and PARA1, keys named after the fields.
#pragma once
#include "core/parameter_set.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// Where the parameters of a file came from, in a section of its own after PARA0 and PARA1:
//   [SOURCE]
//   Model = KORVA-QZ-B4-PUL2
//   Firmware = KORVA-QZ-B4-PUL2 FW V3.15
//   Memory = EEPROM
//   Written = 2027-01-05T10:12:03Z
//   Program = korva-cli 3.18
// Readers of PARA0 and PARA1 pass over it. Every field is optional: an unset one is not written, and a file
// that lacks a key reads it as unset.
struct ParameterFileSource {
    std::optional<std::string> model;    // the sensor's model name
    std::optional<std::string> firmware; // the sensor's firmware text
    std::optional<std::string> memory;   // kSourceRam, kSourceEeprom or kSourcePages
    std::optional<std::string> written;  // UTC, as UtcTimeText gives it
    std::optional<std::string> program;  // the writing program's name and version

    bool operator==(const ParameterFileSource&) const = default;
};
inline constexpr const char* kSourceSection = "SOURCE";
inline constexpr const char* kSourceRam = "RAM";
inline constexpr const char* kSourceEeprom = "EEPROM";
inline constexpr const char* kSourcePages = "pages"; // what the window's parameter pages showed

// `text` as one INI value that reads back as written: control characters (line ends, NUL, tabs) become
// blanks, and blanks at either end, which a reader drops, are dropped here too.
std::string OneLineValue(std::string_view text);
// "2027-01-05T10:12:03Z".
std::string UtcTimeText(std::chrono::sys_seconds time);
// The model name a sensor gives: the first line of its profile's information (without the dashes around
// it), else the first word of its firmware text; empty when neither names one.
std::string SensorModelName(const std::optional<std::array<std::string, 4>>& profileInfo,
                            std::string_view firmwareText);
// A firmware version (x 100) as the sensor's texts show it: 315 is "3.15".
std::string FirmwareVersionText(std::uint16_t version);

// The file's content: CR LF lines, "key = value", an empty line after each section, slopes as signed 32-bit.
ini::Document ParameterDocument(const ParameterSet& set);
// The same with the source section after PARA0 and PARA1 (no section when no field is set); each value
// goes through OneLineValue.
ini::Document ParameterDocument(const ParameterSet& set, const ParameterFileSource& source);
// Writes the file with its source section; false when it cannot be written.
bool SaveParameterFile(const ParameterSet& set, const ParameterFileSource& source, const std::string& path);
// The source section of a parameter file; none when the file has no such section.
std::optional<ParameterFileSource> ReadParameterFileSource(const ini::Document& doc);
std::optional<ParameterFileSource> LoadParameterFileSource(const std::string& path);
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
