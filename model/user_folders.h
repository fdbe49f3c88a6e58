// Where the tool keeps what it writes for the user beyond the files the user names: its backups of the
// sensor's parameters. An installed program keeps them per user, a portable one (its folder holds the marker
// file "QZ-Vador.portable": the build tree, or a copy made portable on purpose) beside itself. The window and
// korva-cli decide alike.
#pragma once
#include "core/parameter_file.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace model {

class Sensor;

// Name of the marker file that makes the program in its folder a portable one.
inline constexpr const char* kPortableMarker = "QZ-Vador.portable";
// True when the marker file lies in `programDir`.
bool IsPortableProgram(const std::string& programDir);

// The backups' folder: "backups" beside a portable program, else $XDG_DATA_HOME/KORVA-QZ-Vador/backups
// (~/.local/share/KORVA-QZ-Vador/backups when the variable is not set).
std::string BackupDirectory(const std::string& programDir);

// The source section of a file written at `time` from parameters of `sensor` (its model and firmware text,
// as far as its identification read them) taken from `memory` (params::kSourceRam, kSourceEeprom or
// kSourcePages) by `program` ("korva-cli 3.18").
params::ParameterFileSource FileSource(const Sensor& sensor, const char* memory, const std::string& program,
                                       std::chrono::sys_seconds time);

struct BackupOutcome {
    std::string path;  // the file written; the one that could not be, on failure
    std::string error; // empty when written: what failed, with the system's reason
    bool ok() const { return error.empty(); }
};
// Writes `set` as a parameter file with `source` into `directory` (created as needed) under the name
// params::BackupFileName gives for the source's model and memory, `firmwareVersion` and `time`; a name that
// is taken is never overwritten: the next numbered one is used.
BackupOutcome WriteBackup(const std::string& directory, const params::ParameterSet& set,
                          const params::ParameterFileSource& source, std::uint16_t firmwareVersion,
                          std::chrono::sys_seconds time);

} // namespace model
