/*
 * Turns a parsed INI document into a SettingsValues without side effects. Each entry is checked on
 * its own, so a bad one leaves its field empty and does not disturb the rest.
 */
#include "app/settings_values.h"

#include "app/ini.h"

#include <algorithm>
#include <climits>

namespace settings {

namespace {

// Clamps before the cast: 3000000000 becomes 2147483647 instead of an unrelated number.
int Saturate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

bool IsComKey(const std::string& key) {
    if (key.size() < 4)
        return false;
    // Changes ASCII letters only and so does not depend on the locale.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(key[0]) == 'C' && upper(key[1]) == 'O' && upper(key[2]) == 'M';
}

// Both keys must hold a number, or the pair is absent; a lone x yields no position.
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
        // The text after the three letters is the port: "COM12" gives 12.
        const auto number = ini::ParseInt(std::string_view(key).substr(3));
        const auto device = doc.GetString("PORTS", key);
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
        // Any number other than 1 means not maximised, and only then are position and size read.
        out.maximize = *max == 1;
        if (!out.maximize) {
            out.position = Pair(doc, "Panel pos. x", "Panel pos. y");
            out.size = Pair(doc, "Panel width", "Panel height");
        }
    }
    return out;
}

} // namespace settings
