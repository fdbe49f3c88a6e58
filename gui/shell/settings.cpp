#include "gui/shell/settings.h"
#include "gui/window/window.h"

#include "core/ini.h"
#include "core/settings_values.h"
#include "core/status_texts.h"
#include "gui/params/parameter_display.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/recorder_state.h"
#include "gui/window/shell_state.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

void LoadSettings(Window& w, const std::string& path) {
    if (!QFileInfo::exists(QString::fromStdString(path)))
        tk::SetCtrlInt(ConnectionForm(w).portNumberInput, 1);
    ini::Document doc;
    if (!doc.ReadFile(path)) {
        w.sensor.setPortMap({});
        tk::SetCtrlInt(ConnectionForm(w).portNumberInput, 1);
        return;
    }
    const settings::SettingsValues values = settings::ReadSettingsValues(doc);
    w.sensor.setPortMap(values.portMap);
    if (values.serviceCode)
        w.recorder.serviceCode = static_cast<std::uint16_t>(*values.serviceCode);
    if (values.comPort) {
        tk::SetCtrlInt(ConnectionForm(w).portNumberInput, *values.comPort);
        w.sensor.setPortNumber(static_cast<std::uint16_t>(*values.comPort));
    }
    if (values.baudIndex) {
        tk::SetCtrlInt(ConnectionForm(w).baudRateSelector, *values.baudIndex);
        w.sensor.setBaudIndex(static_cast<std::uint16_t>(*values.baudIndex));
    }
    QWidget* const main = w.shell.mainPanel;
    if (values.maximize)
        tk::MaximizePanel(main);
    if (values.position || values.size) {
        // A size of 0 or a place off every screen would leave the window where nobody can reach it.
        const tk::Rect now = tk::GetPanelRect(main);
        settings::Area wanted{now.left, now.top, now.width, now.height};
        if (values.position)
            wanted.left = values.position->first, wanted.top = values.position->second;
        if (values.size)
            wanted.width = values.size->first, wanted.height = values.size->second;
        // The window may hold a larger minimum size of its own: place it at the size it really takes.
        tk::SetPanelSize(main, std::max(wanted.height, settings::kMinWindowHeight),
                         std::max(wanted.width, settings::kMinWindowWidth));
        const tk::Rect sized = tk::GetPanelRect(main);
        wanted.width = sized.width;
        wanted.height = sized.height;
        std::vector<settings::Area> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect a = screen->availableGeometry();
            screens.push_back({a.x(), a.y(), a.width(), a.height()});
        }
        const settings::Area fit = settings::FitWindowOnScreens(wanted, screens);
        tk::SetPanelPos(main, fit.top, fit.left);
        tk::SetPanelSize(main, fit.height, fit.width);
    }
    ApplyParameterSet(w);
}

QCoro::Task<> SaveSettings(Window& w, std::string path) {
    ini::Document doc;
    doc.PutInt("CONNECTION", "COM Port", tk::GetCtrlU16(ConnectionForm(w).portNumberInput));
    doc.PutInt("CONNECTION", "BAUDRATE", tk::GetCtrlU16(ConnectionForm(w).baudRateSelector));
    QWidget* const main = w.shell.mainPanel;
    const tk::Rect r = tk::GetPanelRect(main);
    doc.PutInt("APPLICATION", "Panel max", tk::IsPanelMaximized(main) ? 1 : 0);
    doc.PutInt("APPLICATION", "Panel pos. x", r.left);
    doc.PutInt("APPLICATION", "Panel pos. y", r.top);
    doc.PutInt("APPLICATION", "Panel width ", r.width);
    doc.PutInt("APPLICATION", "Panel height", r.height);
    doc.PutInt("HARDWAREINFO", "Hardware-Type", w.sensor.profile().modelCode);
    // A user's device map survives the rewrite; devices chosen in the connection dialog join it.
    ini::Document old;
    if (old.ReadFile(path)) {
        doc.CopySection(old, "PORTS");
        doc.CopySection(old, "SERVICE");
    }
    for (const auto& [number, device] : w.sensor.portMap())
        doc.PutString("PORTS", "COM" + std::to_string(number), device);
    // The user's configuration folder may not exist yet.
    const bool saved =
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath()) && doc.WriteFile(path);
    // Changes that are not kept are told once a run, at the first save that fails.
    if (!saved && !w.shell.settingsSaveFailureShown) {
        w.shell.settingsSaveFailureShown = true;
        co_await w.popups.message(Text(Msg::AttentionTitle), SettingsNotWrittenText(path));
    }
}
