/*
 * Picks the folder for the settings and the data files by one test, whether the program is
 * portable, and builds the path with JoinPath. Nothing here creates a folder or checks that it can
 * be written.
 */
#include "gui/window/user_paths.h"
#include "gui/window/window.h"

#include "gui/window/shell_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr const char* kSettingsFile = "QZ-Vador.ini";
constexpr const char* kConfigFolder = "KORVA-QZ-Vador";

} // namespace

std::string UserConfigDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(kConfigFolder).toStdString();
}

std::string UserDocumentsDirectory() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The reported folder may be unset or not exist on disk; either way the home folder takes its
    // place.
    if (!docs.isEmpty() && QFileInfo(docs).isDir())
        return docs.toStdString();
    return QDir::homePath().toStdString();
}

std::string SettingsFilePath(const std::string& programDir) {
    if (IsPortableProgram(programDir))
        return JoinPath(programDir, kSettingsFile);
    return JoinPath(UserConfigDirectory(), kSettingsFile);
}

std::string DefaultDataDirectory(Window& w) {
    const std::string& programDir = w.shell.programDir;
    if (IsPortableProgram(programDir))
        return programDir;
    return UserDocumentsDirectory();
}

std::string DefaultDataPath(Window& w, const std::string& fileName) {
    return JoinPath(DefaultDataDirectory(w), fileName);
}

std::string ProgramDirectory() {
    // applicationDirPath() needs the application object; before it exists the current directory
    // stands in.
    if (!QCoreApplication::instance())
        return ".";
    return QCoreApplication::applicationDirPath().toStdString();
}

// "/opt/qz" and "/opt/qz/" both give "/opt/qz/a.ini"; an empty directory leaves the name relative.
std::string JoinPath(const std::string& directory, const std::string& file) {
    if (directory.empty())
        return file;
    return directory.back() == '/' ? directory + file : directory + "/" + file;
}
