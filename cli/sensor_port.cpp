/*
 * Turns what the user and the settings file say about a sensor into a device and a baud rate, and
 * words the reason when opening fails. The settings are read first, since the default port, the
 * port map and the default rate come from them. DefaultPort() yields a number as text, which still
 * has to go through ResolvePort() to become a device path.
 */
#include "cli/sensor_port.h"

#include "core/ini.h"
#include "core/port_texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace cli {

namespace {

constexpr const char* kSettingsFileName = "QZ-Vador.ini";
constexpr const char* kPortableMarker = "QZ-Vador.portable";
constexpr const char* kConfigFolder = "KORVA-QZ-Vador";

// The result codes of SensorLink::open() (link/open_result.h) this file tells apart.
constexpr int kNoPort = -6;
constexpr int kCannotOpen = -7;

} // namespace

QString DefaultSettingsFile() {
    const QString programDir = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(programDir).filePath(kPortableMarker)))
        return QDir(programDir).filePath(kSettingsFileName);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(QDir(base).filePath(kConfigFolder)).filePath(kSettingsFileName);
}

settings::SettingsValues ReadSettings(const QString& path) {
    ini::Document doc;
    if (!doc.ReadFile(path.toStdString()))
        return {};
    return settings::ReadSettingsValues(doc);
}

QString ResolvePort(const QString& port, const settings::SettingsValues& values) {
    bool number = false;
    const int n = port.toInt(&number);
    // With 3 the port map decides the device; 0, 256 and /dev/ttyUSB0 fail this test and come back
    // unchanged.
    if (number && n >= 1 && n <= 255)
        return QString::fromStdString(settings::DevicePathForPort(values.portMap, n));
    return port;
}

QString DefaultPort(const settings::SettingsValues& values) {
    return QString::number(values.comPort.value_or(1));
}

int ChooseBaud(std::optional<int> baud, const settings::SettingsValues& values) {
    if (baud)
        return *baud;
    // The file stores an index, not a rate, so it is converted here, while --baud is already a
    // rate.
    if (values.baudIndex)
        return BaudRateForIndex(static_cast<std::uint16_t>(*values.baudIndex));
    return 19200;
}

bool IsNetworkAddress(const QString& device) {
    return device.contains("://");
}

QStringList ProcessesHolding(const QString& device) {
    QStringList holders;
    // The fd links in /proc name the real device, so a symlink to it must be resolved before the
    // comparison. A path that does not exist gives an empty string and thus no holders.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const QString self = QString::number(::getpid());
    const QDir proc("/proc");
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        pid.toInt(&isPid);
        if (!isPid || pid == self)
            continue;
        const QDir fds(proc.filePath(pid + "/fd"));
        // Device nodes are listed only with QDir::System. A folder this user may not read gives no
        // entries, so that process is passed over.
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() != target)
                continue;
            QFile comm(proc.filePath(pid + "/comm"));
            const QString name =
                comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString("?");
            holders << QStringLiteral("%1 (pid %2)").arg(name, pid);
            // One match is enough: a process with several descriptors on the device is listed
            // once.
            break;
        }
    }
    return holders;
}

QString OpenFailureText(const QString& device, int result) {
    if (result == kNoPort)
        return QStringLiteral("%1: no such device").arg(device);
    if (result == kCannotOpen) {
        const QByteArray path = QFile::encodeName(device);
        if (::access(path.constData(), R_OK | W_OK) != 0)
            return QStringLiteral("%1: no permission to use the device (is the user in its group, "
                                  "usually dialout?)")
                .arg(device);
        // An empty list does not prove the port free, because another user's descriptors may be
        // hidden; the text then names no program.
        const QStringList holders = ProcessesHolding(device);
        if (!holders.isEmpty())
            return QStringLiteral("%1: the port is in use by another program: %2")
                .arg(device, holders.join(", "));
        return QStringLiteral("%1: the port is in use by another program").arg(device);
    }
    return QStringLiteral("%1: %2").arg(device, QString::fromLatin1(OpenResultText(result)));
}

} // namespace cli
