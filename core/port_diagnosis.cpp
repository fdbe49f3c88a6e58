/*
 * Explains why a serial device cannot be opened, using the file system and /proc without opening
 * the device itself. One part gathers facts: the kind of file behind the path, a lock file in the
 * known folders, the processes holding the device. The other part turns such facts into sentences
 * for the user. A lock counts as running only if its pid exists on this host and the program found
 * there does not contradict the name in the lock. Files that cannot be read yield empty text,
 * which the callers treat as "not known".
 */
#include "core/port_diagnosis.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace portcheck {

namespace {

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // For a blank text, substr below would get npos as its start and throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Takes at most the first 4096 bytes in one read. Files under /proc report a size of zero, so the
// length comes from gcount; a file that cannot be opened gives an empty string.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    in.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

// The program `pid` runs: its executable's name, else its first argument's, else the kernel's short name
// (comm, at most 15 characters); empty when the process cannot be seen.
std::string ProcessName(long long pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the name is built from the returned length. The link
    // of another user's process is often refused, which leads to the cmdline fallback.
    const ssize_t length = readlink((proc + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) {
        std::string exe(target, static_cast<std::size_t>(length));
        const std::string deleted = " (deleted)"; // the executable was replaced while it runs
        // The size check keeps the subtraction from wrapping below zero. "/usr/bin/plotter
        // (deleted)" is cut to "/usr/bin/plotter".
        if (exe.size() > deleted.size() &&
            exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        return BaseName(exe);
    }
    // Arguments in cmdline are separated by zero bytes. A kernel thread has none, which leaves
    // comm as the last resort.
    const std::string cmdline = ReadSmallFile(proc + "/cmdline");
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (!first.empty())
        return BaseName(first);
    return Trimmed(ReadSmallFile(proc + "/comm"));
}

bool ProcessExists(long long pid) {
    // kill gives 0 and negative numbers a meaning of their own (process groups), and a larger
    // number would change in the cast to pid_t.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // Signal 0 delivers nothing and only tests the pid. EPERM means that the process exists but
    // belongs to someone else.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The same program as the lock file names: a pid taken over by another program leaves the lock stale.
bool SameProgram(const std::string& running, const std::string& named) {
    // A running name of exactly 15 characters may be a cut-off comm, so it also matches as a
    // prefix: "serial-monitor-" fits a lock that names "serial-monitor-gui".
    constexpr std::size_t kCommLength = 15;
    return running == named || (running.size() == kCommLength && named.compare(0, kCommLength, running) == 0);
}

std::string LocalHostName() {
    // The zeroed extra byte keeps the name terminated even if gethostname cuts it. On failure the
    // empty result makes a lock that names a host count as one from another host.
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

std::string Owner(const PortLock& lock) {
    const std::string pid = "pid " + std::to_string(lock.pid);
    return lock.program.empty() ? pid : lock.program + " (" + pid + ")";
}

} // namespace

PathKind ClassifyPath(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unknown;
    if (S_ISCHR(st.st_mode))
        return PathKind::CharacterDevice;
    if (S_ISDIR(st.st_mode))
        return PathKind::Directory;
    if (S_ISREG(st.st_mode))
        return PathKind::RegularFile;
    return PathKind::Other;
}

const std::vector<std::string>& LockFolders() {
    static const std::vector<std::string> folders = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                                     "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                                     "/var/lock/lockdev", "/run/lock"};
    return folders;
}

std::string LockFileName(const std::string& device) {
    // rfind with position 0 tests only the start of the path. A device outside /dev keeps its
    // whole path: /tmp/tty gives "LCK.._tmp_tty".
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    std::replace(name.begin(), name.end(), '/', '_');
    return "LCK.." + name;
}

std::optional<PortLock> ReadPortLock(const std::string& file) {
    struct stat st {};
    // Only regular files are read, because opening a named pipe here could block.
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const std::string text = ReadSmallFile(file);
    std::vector<std::string> lines;
    // Blank lines are kept as empty entries so that pid, program and host stay at positions 0, 1
    // and 2. A last line without a line break ends at the end of the text.
    for (std::size_t start = 0; start < text.size() && lines.size() < 3;) {
        const auto end = std::min(text.find('\n', start), text.size());
        lines.push_back(Trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    // The UUCP tools write the pid alone, padded to ten characters; Qt adds the program and the host.
    if (lines.empty() || lines[0].empty() || lines[0].size() > 18 ||
        !std::all_of(lines[0].begin(), lines[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    PortLock lock;
    lock.file = file;
    // The check above allowed at most 18 digits, which fit in a long long, so stoll cannot throw
    // here.
    lock.pid = std::stoll(lines[0]);
    if (lock.pid <= 0)
        return std::nullopt;
    lock.program = lines.size() > 1 ? lines[1] : std::string();
    lock.host = lines.size() > 2 ? lines[2] : std::string();
    lock.otherUser = st.st_uid != geteuid();
    lock.otherHost = !lock.host.empty() && lock.host != LocalHostName();
    // A pid means something only on the host that issued it, so a lock from elsewhere keeps
    // running == false.
    if (!lock.otherHost && ProcessExists(lock.pid)) {
        const std::string running = ProcessName(lock.pid);
        // If either name is unknown, the existing pid alone decides. This way a live owner is not
        // reported as stale merely because its name is hidden.
        lock.running = lock.program.empty() || running.empty() || SameProgram(running, lock.program);
        if (lock.program.empty())
            lock.program = running;
    }
    return lock;
}

// A file of the right name that holds no valid pid does not end the search; the next folder is
// tried. The device must be canonical because the name is built from the path text: a link would
// give another lock name.
std::optional<PortLock> FindPortLock(const std::string& device, const std::vector<std::string>& folders) {
    const std::string name = LockFileName(device);
    for (const std::string& folder : folders)
        if (auto lock = ReadPortLock(folder + "/" + name))
            return lock;
    return std::nullopt;
}

std::vector<std::string> ProcessesHolding(const std::string& device) {
    namespace fs = std::filesystem;
    std::vector<std::string> holders;
    std::error_code error;
    // The links under /proc/PID/fd hold resolved paths, so the device path must be resolved too
    // before they are compared.
    const fs::path target = fs::canonical(device, error);
    if (error)
        return holders;
    const std::string self = std::to_string(getpid());
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        // Names that are not all digits, such as /proc/net, are no processes.
        if (pid == self || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code fdError;
        // If the fd folder is closed to this user, the error code leaves an iterator at its end
        // and the process is passed over.
        for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError) != target || linkError)
                continue;
            const std::string name = Trimmed(ReadSmallFile(process.path() / "comm"));
            holders.push_back((name.empty() ? std::string("?") : name) + " (pid " + pid + ")");
            // One matching descriptor is enough; going on would list the process once per open
            // descriptor.
            break;
        }
    }
    // The order is that of the texts, so "(pid 10)" comes before "(pid 9)" for the same program.
    std::sort(holders.begin(), holders.end());
    return holders;
}

std::string NotSerialDeviceText(const std::string& path, PathKind kind) {
    switch (kind) {
    case PathKind::Directory:
        return path + " is not a serial device: it is a directory.";
    case PathKind::RegularFile:
        return path + " is not a serial device: it is a regular file.";
    case PathKind::Other:
        return path + " is not a serial device.";
    case PathKind::Missing:
    case PathKind::CharacterDevice:
    case PathKind::Unknown:
        break;
    }
    return {};
}

std::string PortLockText(const PortLock& lock) {
    // This case must come first: running is false for a lock from another host too, and the stale
    // text below would be wrong for it.
    if (lock.otherHost)
        return "The port is locked from the host " + lock.host + ": " + Owner(lock) +
               " holds its lock file " + lock.file +
               ". Close that program there, or remove the lock file if it no longer runs.";
    if (lock.running)
        return "The port is in use by another program: " + Owner(lock) + " holds its lock file " + lock.file +
               " and still runs. Close that program.";
    const std::string remove = (lock.otherUser && geteuid() != 0 ? "sudo rm " : "rm ") + lock.file;
    return "The port is locked by a program that no longer runs: " + Owner(lock) + " left the lock file " +
           lock.file + ". Remove the stale lock file: " + remove;
}

// Without holders, for instance when their descriptors may not be read, the sentence ends after
// "another program".
std::string PortBusyText(const std::vector<std::string>& holders) {
    std::string text = "The port is in use by another program";
    for (std::size_t i = 0; i < holders.size(); ++i)
        text += (i == 0 ? ": " : ", ") + holders[i];
    return text + ".";
}

} // namespace portcheck
