/*
 * Lists the serial ports the system reports, swaps each path for a stable link name where one
 * resolves to the same device, and sorts only after that, so the order follows the final names.
 */
#include "model/serial_devices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <grp.h>
#include <map>
#include <sys/stat.h>

void UseStableNames(std::vector<SerialDevice>& devices, const std::string& byIdDir) {
    std::map<QString, QString> stable; // device -> stable name
    const QDir dir(QString::fromStdString(byIdDir));
    // QDir::System is needed because the links lead to device files, which QDir::Files alone
    // leaves out.
    for (const QFileInfo& link :
         dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        // Two links may lead to one device: entries come sorted by name, so the first name wins on
        // each call. A dangling link has an empty canonical path and is skipped.
        if (!target.isEmpty() && !stable.count(target))
            stable[target] = link.absoluteFilePath();
    }
    for (SerialDevice& d : devices) {
        const QString canonical = QFileInfo(QString::fromStdString(d.path)).canonicalFilePath();
        if (auto it = stable.find(canonical); it != stable.end())
            d.path = it->second.toStdString();
    }
}

std::vector<SerialDevice> ListSerialDevices(const std::string& byIdDir) {
    std::vector<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.push_back({info.systemLocation().toStdString(), info.description().toStdString()});
    UseStableNames(devices, byIdDir);
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
    return devices;
}

std::string DeviceGroup(const std::string& device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0)
        return "dialout";
    // Null when the group id has no entry in the group database.
    const group* g = getgrgid(st.st_gid);
    return g && g->gr_name ? g->gr_name : "dialout";
}
