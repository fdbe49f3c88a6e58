/*
 * Turns a parsed INI document into a SettingsValues and works out the window's place and a port's
 * device path. Each value is looked up and range-checked by itself, so a bad one stays at its
 * default without spoiling the rest. Nothing is stored between calls. The fitting of the window
 * relies on screen areas given by the caller, in the same pixel coordinates as the wanted area.
 */
#include "core/settings_values.h"

#include "core/ini.h"

#include <algorithm>
#include <climits>

namespace settings {

namespace {

// Clamps before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
// size.
int Saturate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Compares ASCII letters without the locale. A bare "COM" is refused, since at least one character
// must follow the prefix.
bool IsComKey(const std::string& key) {
    if (key.size() < 4)
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(key[0]) == 'C' && upper(key[1]) == 'O' && upper(key[2]) == 'M';
}

// Half a pair counts as none: x without y gives no position.
std::optional<Geometry> Pair(const ini::Document& doc, const char* first, const char* second) {
    const auto a = doc.GetInt("APPLICATION", first);
    const auto b = doc.GetInt("APPLICATION", second);
    if (!a || !b)
        return std::nullopt;
    return Geometry{Saturate(*a), Saturate(*b)};
}

} // namespace

SettingsValues ReadSettingsValues(const ini::Document& doc) {
    SettingsValues out;
    for (const std::string& key : doc.Keys("PORTS")) {
        if (!IsComKey(key))
            continue;
        // The text after "COM" must be the number: "COM12" gives 12.
        const auto number = ini::ParseInt(std::string_view(key).substr(3));
        const auto device = doc.GetString("PORTS", key);
        // If two keys yield the same number, the one read later replaces the earlier.
        if (number && *number >= 1 && *number <= 255 && device && !device->empty())
            out.portMap[static_cast<int>(*number)] = *device;
    }
    if (auto port = doc.GetInt("CONNECTION", "COM Port"); port && *port >= 1 && *port <= 255)
        out.comPort = static_cast<int>(*port);
    if (auto baud = doc.GetInt("CONNECTION", "Baudrate"); baud && *baud >= 0 && *baud <= 4)
        out.baudIndex = static_cast<int>(*baud);
    if (auto code = doc.GetInt("SERVICE", "Service Code"); code && *code >= 0 && *code <= 65535)
        out.serviceCode = static_cast<int>(*code);
    if (auto max = doc.GetInt("APPLICATION", "Panel max")) {
        out.hasPanelMax = true;
        out.maximize = *max == 1;
        if (!out.maximize) {
            out.position = Pair(doc, "Panel pos. x", "Panel pos. y");
            out.size = Pair(doc, "Panel width", "Panel height");
        }
    }
    return out;
}

namespace {

constexpr int kGrip = 100; // pixels of the window's top edge that must be on a screen to take hold of it

// Sums are widened to 64 bits, as coordinates may sit at the limits of an int. Both sides must be
// positive, or two negative gaps would multiply to a positive area.
long long Overlap(const Area& a, const Area& b) {
    const long long w = std::min<long long>(1LL * a.left + a.width, 1LL * b.left + b.width) -
                        std::max<long long>(a.left, b.left);
    const long long h = std::min<long long>(1LL * a.top + a.height, 1LL * b.top + b.height) -
                        std::max<long long>(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The start that puts `size` pixels inside [lo, lo + room): as near `wanted` as that allows.
int Inside(int wanted, int size, int lo, int room) {
    // Wanted 1800, size 400 and a screen from 0 to 1920 give 1520. A size above the room gives
    // `lo`.
    const long long last = 1LL * lo + std::max(0, room - size);
    return static_cast<int>(std::clamp<long long>(wanted, lo, last));
}

} // namespace

Area FitWindowOnScreens(Area wanted, const std::vector<Area>& screens) {
    Area out = wanted;
    out.width = std::max(out.width, kMinWindowWidth);
    out.height = std::max(out.height, kMinWindowHeight);
    if (screens.empty())
        return out;
    const Area* best = &screens.front();
    // Starting at 0 with a strict comparison keeps the first screen when none overlaps, and the
    // earlier one on a tie.
    long long bestOverlap = 0;
    for (const Area& s : screens) {
        const long long o = Overlap(out, s);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = &s;
        }
    }
    // Comes after the minimum, so a screen smaller than the minimum wins.
    out.width = std::min(out.width, std::max(best->width, 1));
    out.height = std::min(out.height, std::max(best->height, 1));
    // A window whose top edge is on the screen with a stretch of it wide enough to grab stays where it is.
    const Area topStrip{out.left, out.top, out.width, 1};
    // On a screen 1080 high starting at 0, top 980 still passes and 981 does not.
    const bool reachable = out.top >= best->top && 1LL * out.top + kGrip <= 1LL * best->top + best->height &&
                           Overlap(topStrip, *best) >= std::min(out.width, kGrip);
    if (!reachable) {
        out.left = Inside(out.left, out.width, best->left, best->width);
        out.top = Inside(out.top, out.height, best->top, best->height);
    }
    return out;
}

std::string DevicePathForPort(const std::map<int, std::string>& portMap, int port) {
    if (auto it = portMap.find(port); it != portMap.end() && !it->second.empty())
        return it->second;
    // Port 1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(port - 1);
}

} // namespace settings
