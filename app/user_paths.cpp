/*
 * Decides where the settings and data files go by testing real folder permissions at each call; no
 * answer is cached. The program's folder comes from an override held in the shared shell state,
 * else from Qt, and is the first candidate for data files. An empty folder name means the current
 * directory, so it is tested as "." but joined as a bare file name.
 */
#include "app/user_paths.h"

#include "app/shell_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSettingsFile = "QZ-Vador.ini";
constexpr const char* kConfigFolder = "KORVA-QZ-Vador";

bool InGroup(gid_t gid) {
    // The list from getgroups may leave out the effective group, so that one is compared first.
    if (gid == getegid())
        return true;
    gid_t groups[256];
    const int n = getgroups(256, groups);
    // If getgroups fails, n is -1 and the loop does not run.
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid)
            return true;
    return false;
}

} // namespace

bool IsDirectoryWritable(const std::string& directory) {
    struct stat st {};
    if (directory.empty() || stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Exactly one permission class decides, as in the kernel: an owner facing mode 0577 is
    // refused, although group and others may write.
    bool granted = false;
    if (st.st_uid == geteuid())
        granted = (st.st_mode & S_IWUSR) != 0;
    else if (InGroup(st.st_gid))
        granted = (st.st_mode & S_IWGRP) != 0;
    else
        granted = (st.st_mode & S_IWOTH) != 0;
    // The bits alone miss read-only file systems and access lists.
    return granted && access(directory.c_str(), W_OK | X_OK) == 0;
}

std::string UserConfigDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(kConfigFolder).toStdString();
}

std::string UserDocumentsDirectory() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a documents folder that does not exist, hence the check on disk.
    if (!docs.isEmpty() && QFileInfo(docs).isDir())
        return docs.toStdString();
    return QDir::homePath().toStdString();
}

std::string SettingsFilePath(const std::string& programDir) {
    const std::string beside = JoinPath(programDir, kSettingsFile);
    if (QFileInfo::exists(QString::fromStdString(beside)) ||
        IsDirectoryWritable(programDir.empty() ? "." : programDir))
        return beside;
    return JoinPath(UserConfigDirectory(), kSettingsFile);
}

std::string DefaultDataDirectory() {
    const std::string programDir = ProgramDirectory();
    if (IsDirectoryWritable(programDir.empty() ? "." : programDir))
        return programDir;
    return UserDocumentsDirectory();
}

std::string DefaultDataPath(const std::string& fileName) {
    return JoinPath(DefaultDataDirectory(), fileName);
}

void SetProgramDirectoryOverride(const std::string& directory) {
    gShell.programDirOverride = directory;
}

std::string ProgramDirectory() {
    if (!gShell.programDirOverride.empty())
        return gShell.programDirOverride;
    // applicationDirPath() needs the application object; before it exists, the current directory
    // stands in.
    if (!QCoreApplication::instance())
        return ".";
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string JoinPath(const std::string& directory, const std::string& file) {
    if (directory.empty())
        return file;
    return directory.back() == '/' ? directory + file : directory + "/" + file;
}
