// What keeps a serial device from opening, as the file system tells it: the kind of file its path names,
// and the lock file a program leaves in the lock folder while it holds the device (Qt's serial port and
// the UUCP tools write one: the owner's pid, program and host name on lines of their own).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace portcheck {

enum class PathKind { Missing, Directory, RegularFile, CharacterDevice, Other, Unknown };

// What `path` names, links followed; Unknown when the system does not say (a folder on the way is closed).
PathKind ClassifyPath(const std::string& path);

// The folders Qt's serial port keeps its lock files in, in the order it tries them.
const std::vector<std::string>& LockFolders();

// The lock file name of a device: "LCK.." and its path without "/dev/", each '/' as '_'
// (/dev/ttyUSB0: LCK..ttyUSB0, /dev/pts/3: LCK..pts_3).
std::string LockFileName(const std::string& device);

struct PortLock {
    std::string file;       // the lock file's path
    long long pid = 0;      // its owner
    std::string program;    // the owner's program as the lock file names it, else as the system does
    std::string host;       // the host the lock file names; empty when it names none
    bool otherHost = false; // written on another host: whether its owner still runs is not known here
    bool running = false;   // the owner still runs here (its pid runs the program the lock names)
    bool otherUser = false; // the file belongs to another user: only root may remove it
};

// The lock file at `file`; nullopt when there is none or it names no pid.
std::optional<PortLock> ReadPortLock(const std::string& file);
// The lock file of `device` (its canonical path) in the first of `folders` that holds one.
std::optional<PortLock> FindPortLock(const std::string& device,
                                     const std::vector<std::string>& folders = LockFolders());

// The other processes that have `device` open, as "program (pid N)" in order, as far as this user may see
// them.
std::vector<std::string> ProcessesHolding(const std::string& device);

// "PATH is not a serial device: it is a directory." and the like; empty for a character device, a path
// that does not exist and one that cannot be examined.
std::string NotSerialDeviceText(const std::string& path, PathKind kind);
// Who holds the port by `lock`, whether that program still runs, and what to do about it.
std::string PortLockText(const PortLock& lock);
// A device open elsewhere in exclusive mode, without a lock file: the processes that have it open.
std::string PortBusyText(const std::vector<std::string>& holders);

// Why the last open failed, beyond its result code: the device it tried, what its path names, and what
// kept it from opening: the lock file of another program, denied access (the user lacks the device's
// group), or another program's exclusive use of it.
struct OpenFailure {
    int result = 0;          // 0 after a successful open
    std::string device;      // path or server address tried
    bool permission = false; // access to the device was denied
    std::string reason;      // the system's or the network server's words, when it gave any
    portcheck::PathKind kind = portcheck::PathKind::CharacterDevice; // what a serial path names
    std::optional<portcheck::PortLock> lock; // the lock file that kept the device from opening
    bool busy = false;                       // open elsewhere in exclusive mode, without a lock file
};

} // namespace portcheck
