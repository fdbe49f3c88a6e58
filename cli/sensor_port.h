// Naming and opening a sensor for korva-cli: a port number resolved as the tool resolves it (the [PORTS]
// section of its settings file, else /dev/ttyS<N-1>), a device path or a network address; the default port
// and baud rate from the settings file; a port that another program holds reported as such.
#pragma once
#include "core/open_result.h"
#include "core/port_diagnosis.h"
#include "core/settings_values.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace cli {

// The tool's settings file: beside a program whose folder holds the portable marker (the build tree), else
// in the user's configuration folder, as the tool finds it.
QString DefaultSettingsFile();
// The values of a settings file; all unset when it cannot be read.
settings::SettingsValues ReadSettings(const QString& path);

// The device a --port value names: a number through `values`' port map, anything else as it is.
QString ResolvePort(const QString& port, const settings::SettingsValues& values);
// The port used when none is given: the settings file's "COM Port", else 1.
QString DefaultPort(const settings::SettingsValues& values);
// --baud, else the settings file's rate, else 19200.
int ChooseBaud(std::optional<int> baud, const settings::SettingsValues& values);

bool IsNetworkAddress(const QString& device);

// The other processes that hold `device` open ("name (pid N)"), as far as this user may see them.
QStringList ProcessesHolding(const QString& device);

// What to say when the link could not open a serial device: what its path names, the lock file that holds
// it, denied access, or the processes that have it open in exclusive mode.
QString OpenFailureText(const portcheck::OpenFailure& failure);

} // namespace cli
