// What the settings file holds, read from its INI text without touching any window or port: the tool applies
// these values at start-up. Plain standard C++, so that any file, however damaged, can be tried on it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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

// The device a port number names: its [PORTS] entry when it has a non-empty one, else /dev/ttyS<N-1>.
std::string DevicePathForPort(const std::map<int, std::string>& portMap, int port);

// A window's or a screen's area in pixels.
struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Smallest main window the settings file can give: big enough to be seen and taken by its edges.
constexpr int kMinWindowWidth = 400;
constexpr int kMinWindowHeight = 300;

// Where the main window goes when the file asks for `wanted`: each side at least the minimum and at most its
// screen's (the screen it overlaps most, else the first). A window whose top edge lies on that screen with
// at least 100 pixels of it stays where it is; any other is moved wholly onto the screen, so that a
// damaged file cannot put it out of reach. No screen: `wanted` with the minimum size.
Area FitWindowOnScreens(Area wanted, const std::vector<Area>& screens);

} // namespace settings
