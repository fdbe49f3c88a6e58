/*
 * Decides where parameter backups go, describes where their values came from, and writes them
 * without replacing an existing file. BackupDirectory only computes a path; WriteBackup creates
 * the folder, then tries numbered names until one is free. The source that FileSource fills goes
 * into the file's text and also supplies the model and memory parts of its name.
 */
#include "model/user_folders.h"

#include "core/ini.h"
#include "core/parameter_backup.h"
#include "model/sensor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cctype>
#include <filesystem>
#include <system_error>

namespace model {

namespace {

constexpr const char* kDataFolder = "KORVA-QZ-Vador";
constexpr const char* kBackupFolder = "backups";
constexpr int kNameAttempts = 1000;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

bool IsPortableProgram(const std::string& programDir) {
    return QFileInfo::exists(QDir(QString::fromStdString(programDir)).filePath(kPortableMarker));
}

std::string BackupDirectory(const std::string& programDir) {
    if (IsPortableProgram(programDir))
        return QDir(QString::fromStdString(programDir)).filePath(kBackupFolder).toStdString();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(QDir(base).filePath(kDataFolder)).filePath(kBackupFolder).toStdString();
}

params::ParameterFileSource FileSource(const Sensor& sensor, const char* memory, const std::string& program,
                                       std::chrono::sys_seconds time) {
    params::ParameterFileSource source;
    std::optional<std::array<std::string, 4>> info;
    if (sensor.modelProfile())
        info = sensor.modelProfile()->infoBox;
    // The profile's info box is passed as none before a valid hardware reply. An empty model name
    // or firmware text leaves its field unset rather than set to an empty string.
    const std::string modelName = params::SensorModelName(info, sensor.firmwareInfo());
    if (!modelName.empty())
        source.model = modelName;
    if (!sensor.firmwareInfo().empty())
        source.firmware = sensor.firmwareInfo();
    source.memory = memory;
    source.written = params::UtcTimeText(time);
    source.program = program;
    return source;
}

BackupOutcome WriteBackup(const std::string& directory, const params::ParameterSet& set,
                          const params::ParameterFileSource& source, std::uint16_t firmwareVersion,
                          std::chrono::sys_seconds time) {
    BackupOutcome outcome;
    std::error_code created;
    // A folder that already exists is no error here, so repeated backups pass.
    std::filesystem::create_directories(directory, created);
    if (created) {
        outcome.path = directory;
        outcome.error = "the folder cannot be created: " + created.message();
        return outcome;
    }
    // Serialized once, before the loop: the attempt number changes only the file's name, never its
    // content.
    const std::string text = params::ParameterDocument(set, source).Serialize();
    const QDir folder(QString::fromStdString(directory));
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const std::string name = params::BackupFileName(source.model.value_or(""), firmwareVersion, time,
                                                        Lower(source.memory.value_or("")), attempt);
        QFile file(folder.filePath(QString::fromStdString(name)));
        outcome.path = file.fileName().toStdString();
        // NewOnly: a file that is there, even one made meanwhile, is never written over.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // NewOnly fails both for a taken name and for a real fault. If the file exists, the
            // next number is tried; otherwise, as in a folder without write permission, another
            // number would not help and the error is returned.
            if (file.exists())
                continue;
            outcome.error = "cannot be written: " + file.errorString().toStdString();
            return outcome;
        }
        // QFile buffers its writes, so a full disk may show only at the flush; both must succeed.
        const bool written =
            file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
            file.flush();
        if (!written) {
            // The error text is read before remove(), which resets the file's error state.
            // Removing the partial file keeps it from passing for a complete backup.
            outcome.error = "cannot be written: " + file.errorString().toStdString();
            file.remove();
        }
        return outcome;
    }
    // Reached only after attempts 1 to 1000 each met an existing file; the path still names the
    // last one tried.
    outcome.error = "cannot be written: every name for it is taken";
    return outcome;
}

} // namespace model
