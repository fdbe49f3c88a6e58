// The name of a backup of a sensor's parameters, taken before they are overwritten: model, firmware version,
// time and memory, in characters safe in a file name on every system ("KORVA-QZ-B4-PUL2_FW3.15_
// 2027-01-05T10-12-03_eeprom.ini"). The folder the backups go to is model/user_folders.h's.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace params {

// The backup's file name. `model` as SensorModelName gives it ("sensor" when empty), `firmwareVersion` x 100
// (0: unknown, left out), `time` in UTC, `memory` the memory read ("eeprom"). Characters other than
// letters, digits, ".", "-" and "_" become "-". `attempt` 2, 3, ... gives the names to try when the first
// is taken ("..._eeprom-2.ini").
std::string BackupFileName(std::string_view model, std::uint16_t firmwareVersion,
                           std::chrono::sys_seconds time, std::string_view memory, int attempt = 1);

} // namespace params
