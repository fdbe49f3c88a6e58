// The settings file beside the program: port, baud rate and the main window's geometry, plus the user's
// [PORTS] section that maps port numbers to serial devices.
#include "app/ini.h"
#include "app/shell.h"
#include "app/shell_state.h"
#include "app/toolkit.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "params/parameter_display.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

#include <QDir>
#include <QFileInfo>

#include <cctype>
#include <map>

namespace {

// [PORTS] keys "COM<N>" name the device of port N.
void ApplyPortMap(const ini::Document& doc) {
    // Built afresh and handed over even when no entry passes, so the map always comes from the
    // file being loaded.
    std::map<int, std::string> map;
    for (const std::string& key : doc.Keys("PORTS")) {
        // The length test comes first because it makes the three index accesses valid and requires
        // a character after "COM". The casts are needed since toupper is undefined for negative
        // char values.
        if (key.size() < 4 || std::toupper(static_cast<unsigned char>(key[0])) != 'C' ||
            std::toupper(static_cast<unsigned char>(key[1])) != 'O' ||
            std::toupper(static_cast<unsigned char>(key[2])) != 'M')
            continue;
        const auto number = ini::ParseInt(std::string_view(key).substr(3));
        const auto device = doc.GetString("PORTS", key);
        // "COM12" gives port 12; "COM0", "COM256" and an empty device are skipped without
        // affecting the other entries.
        if (number && *number >= 1 && *number <= 255 && device && !device->empty())
            map[static_cast<int>(*number)] = *device;
    }
    serial::SetPortMap(map);
}

} // namespace

// Each value is checked by itself, and one that is absent or out of range leaves both the control
// and the link state as they were.
void LoadSettings(const std::string& path) {
    const int connect = gShell.connectPanel;
    if (!QFileInfo::exists(QString::fromStdString(path)))
        tk::SetCtrlInt(connect, CONNECTPANEL_NUMrs232comport, 1);
    ini::Document doc;
    // A file that cannot be read also clears the device map and leaves the window where it is.
    if (!doc.ReadFile(path)) {
        serial::SetPortMap({});
        tk::SetCtrlInt(connect, CONNECTPANEL_NUMrs232comport, 1);
        return;
    }
    ApplyPortMap(doc);
    // The dialog's control and gLink are set together so that both name the same port.
    if (auto port = doc.GetInt("CONNECTION", "COM Port"); port && *port >= 1 && *port <= 255) {
        tk::SetCtrlInt(connect, CONNECTPANEL_NUMrs232comport, static_cast<int>(*port));
        gLink.portNumber = static_cast<std::uint16_t>(*port);
    }
    // The number is an index into the list of rates, 0 to 4, not a rate in baud.
    if (auto baud = doc.GetInt("CONNECTION", "Baudrate"); baud && *baud >= 0 && *baud <= 4) {
        tk::SetCtrlInt(connect, CONNECTPANEL_DROPBaudRate, static_cast<int>(*baud));
        gLink.baudIndex = static_cast<std::uint16_t>(*baud);
    }
    const int main = gShell.mainPanel;
    if (auto max = doc.GetInt("APPLICATION", "Panel max")) {
        if (*max == 1) {
            tk::MaximizePanel(main);
        } else {
            const auto x = doc.GetInt("APPLICATION", "Panel pos. x");
            const auto y = doc.GetInt("APPLICATION", "Panel pos. y");
            // Half a pair is ignored. SetPanelPos takes top before left, so y is passed first;
            // SetPanelSize likewise takes the height first.
            if (x && y)
                tk::SetPanelPos(main, static_cast<int>(*y), static_cast<int>(*x));
            const auto w = doc.GetInt("APPLICATION", "Panel width");
            const auto h = doc.GetInt("APPLICATION", "Panel height");
            if (w && h)
                tk::SetPanelSize(main, static_cast<int>(*h), static_cast<int>(*w));
        }
    }
    ApplyParameterSet();
}

// Port and rate are read from the dialog's controls, not from gLink.
void SaveSettings(const std::string& path) {
    ini::Document doc;
    doc.PutInt("CONNECTION", "COM Port", tk::GetCtrlU16(gShell.connectPanel, CONNECTPANEL_NUMrs232comport));
    doc.PutInt("CONNECTION", "BAUDRATE", tk::GetCtrlU16(gShell.connectPanel, CONNECTPANEL_DROPBaudRate));
    const int main = gShell.mainPanel;
    const tk::Rect r = tk::GetPanelRect(main);
    // For a maximised window the rectangle below is the maximised one; LoadSettings does not use
    // it in that case.
    doc.PutInt("APPLICATION", "Panel max", tk::IsPanelMaximized(main) ? 1 : 0);
    doc.PutInt("APPLICATION", "Panel pos. x", r.left);
    doc.PutInt("APPLICATION", "Panel pos. y", r.top);
    doc.PutInt("APPLICATION", "Panel width ", r.width);
    doc.PutInt("APPLICATION", "Panel height", r.height);
    doc.PutInt("HARDWAREINFO", "Hardware-Type", gProfile.modelCode);
    // A user's device map survives the rewrite.
    ini::Document old;
    // The old file has to be read before WriteFile replaces it. If there is none yet, the section
    // is simply not copied.
    if (old.ReadFile(path))
        doc.CopySection(old, "PORTS");
    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    doc.WriteFile(path); // write errors are not reported: the next start uses the old file or the defaults
}
