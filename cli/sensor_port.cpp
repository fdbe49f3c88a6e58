/*
 * Works out which device and baud rate to use from the command line and the settings file, and
 * words a failed open for the user. ReadSettings supplies the values that ResolvePort, DefaultPort
 * and ChooseBaud draw on; DefaultPort gives a port number as text, which ResolvePort can turn into
 * a device path.
 */
#include "cli/sensor_port.h"

#include "core/ini.h"
#include "core/port_diagnosis.h"
#include "core/port_texts.h"
#include "model/user_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace cli {

namespace {

constexpr const char* kSettingsFileName = "QZ-Vador.ini";
constexpr const char* kConfigFolder = "KORVA-QZ-Vador";

// A sentence of the core's continued after the device's name.
QString AfterDevice(const QString& device, const std::string& sentence) {
    // The sentence follows "device: ", so its first letter is made small; the test keeps an empty
    // one from being indexed.
    QString text = QString::fromStdString(sentence);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return QStringLiteral("%1: %2").arg(device, text);
}

} // namespace

QString DefaultSettingsFile() {
    const QString programDir = QCoreApplication::applicationDirPath();
    // A portable program keeps its settings beside itself, otherwise they are in the user's
    // configuration folder.
    if (model::IsPortableProgram(programDir.toStdString()))
        return QDir(programDir).filePath(kSettingsFileName);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(QDir(base).filePath(kConfigFolder)).filePath(kSettingsFileName);
}

settings::SettingsValues ReadSettings(const QString& path) {
    ini::Document doc;
    // An unreadable file is not reported: the empty values lead to port 1 and 19200 baud further
    // down.
    if (!doc.ReadFile(path.toStdString()))
        return {};
    return settings::ReadSettingsValues(doc);
}

QString ResolvePort(const QString& port, const settings::SettingsValues& values) {
    bool number = false;
    const int n = port.toInt(&number);
    // "3" is looked up in the port map, while "0", "256" and "/dev/ttyUSB0" are returned
    // unchanged.
    if (number && n >= 1 && n <= 255)
        return QString::fromStdString(settings::DevicePathForPort(values.portMap, n));
    return port;
}

QString DefaultPort(const settings::SettingsValues& values) {
    return QString::number(values.comPort.value_or(1));
}

int ChooseBaud(std::optional<int> baud, const settings::SettingsValues& values) {
    // The command line wins over the settings file, and 19200 is the last resort.
    if (baud)
        return *baud;
    if (values.baudIndex)
        return BaudRateForIndex(static_cast<std::uint16_t>(*values.baudIndex));
    return 19200;
}

bool IsNetworkAddress(const QString& device) {
    return device.contains("://");
}

QStringList ProcessesHolding(const QString& device) {
    QStringList holders;
    for (const std::string& holder : portcheck::ProcessesHolding(device.toStdString()))
        holders << QString::fromStdString(holder);
    return holders;
}

// The first cause that applies gives the text, from the most specific to the bare reason.
// Processes holding the device are looked up when the text is made, not when the open failed.
QString OpenFailureText(const portcheck::OpenFailure& failure) {
    const QString device = QString::fromStdString(failure.device);
    if (failure.result == serial::ERR_NO_PORT)
        return QStringLiteral("%1: no such device").arg(device);
    const std::string notDevice = portcheck::NotSerialDeviceText(failure.device, failure.kind);
    if (!notDevice.empty())
        return QString::fromStdString(notDevice);
    if (failure.lock)
        return AfterDevice(device, portcheck::PortLockText(*failure.lock));
    if (failure.permission)
        return QStringLiteral("%1: no permission to use the device (is the user in its group, "
                              "usually dialout?)")
            .arg(device);
    // Without a lock file, the processes that have the device open are what keeps it from opening.
    if (failure.busy)
        return AfterDevice(device, portcheck::PortBusyText(portcheck::ProcessesHolding(failure.device)));
    // The reason recorded with the failure is preferred; the general text for the result code
    // fills in when it is empty.
    const QString reason = QString::fromStdString(failure.reason);
    return QStringLiteral("%1: %2").arg(
        device, reason.isEmpty() ? QString::fromLatin1(OpenResultText(failure.result)) : reason);
}

} // namespace cli
