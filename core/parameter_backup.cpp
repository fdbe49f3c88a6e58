#include "core/parameter_backup.h"

#include "core/parameter_file.h"

#include <algorithm>

namespace params {

namespace {

constexpr std::size_t kModelLength = 40;

// Letters, digits, ".", "-" and "_" as they are, anything else "-"; no leading dot (a hidden file) or dash
// (an option to a shell command).
std::string SafeName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        name += safe ? c : '-';
    }
    name.erase(0, std::min(name.find_first_not_of(".-"), name.size()));
    return name;
}

} // namespace

std::string BackupFileName(std::string_view model, std::uint16_t firmwareVersion,
                           std::chrono::sys_seconds time, std::string_view memory, int attempt) {
    std::string name = SafeName(model.substr(0, kModelLength));
    if (name.empty())
        name = "sensor";
    if (firmwareVersion != 0)
        name += "_FW" + FirmwareVersionText(firmwareVersion);
    // The time without its colons, which some systems refuse in a file name.
    std::string when = UtcTimeText(time);
    when.pop_back(); // the "Z"
    std::replace(when.begin(), when.end(), ':', '-');
    name += "_" + when + "_" + SafeName(memory);
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name + ".ini";
}

} // namespace params
