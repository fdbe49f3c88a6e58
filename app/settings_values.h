// What the settings file holds, read from its INI text without touching any window or port: the tool applies
// these values at start-up. Plain standard C++, so that any file, however damaged, can be tried on it.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace ini {
class Document;
}

namespace settings {

struct Geometry {
    int first = 0;
    int second = 0;
};

struct SettingsValues {
    std::optional<int> comPort;         // "COM Port", only when 1..255
    std::optional<int> baudIndex;       // "Baudrate", only when 0..4
    bool hasPanelMax = false;           // "Panel max" present: position and size are looked at only then
    bool maximize = false;              // "Panel max" = 1
    std::optional<Geometry> position;   // x, y: both keys present (and "Panel max" present and not 1)
    std::optional<Geometry> size;       // width, height: likewise
    std::map<int, std::string> portMap; // [PORTS] "COM<N>" = device, N in 1..255
    std::optional<int> serviceCode;     // [SERVICE] "Service Code", only when 0..65535
};

// Reads the values the tool applies. Keys and sections are found as the INI reader matches them; numbers
// beyond the range of an int are held at its limits.
SettingsValues ReadSettingsValues(const ini::Document& doc);

} // namespace settings
