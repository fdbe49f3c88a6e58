/*
 * Creates a pseudo-terminal pair, sets its slave up as a raw serial line and holds both
 * descriptors until destruction. The held slave descriptor shares its terminal settings and input
 * queue with the program that opens the device by name, which is how that program's speed can be
 * read and its unread input dropped. The symlink helper stands apart from the class and gives the
 * device a path chosen by the caller.
 */
#include "sim/pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

struct SpeedEntry {
    speed_t speed;
    int baud;
};

constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},          {B75, 75},         {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},        {B300, 300},       {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},      {B4800, 4800},     {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},    {B115200, 115200}, {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},  {B921600, 921600}, {B1000000, 1000000}, {B1152000, 1152000}, {B1500000, 1500000},
    {B2000000, 2000000}};

// Call it right after the failing call, before anything else can change errno.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

int SpeedToBaud(speed_t speed) {
    for (const SpeedEntry& e : kSpeeds)
        if (e.speed == speed)
            return e.baud;
    return 0;
}

speed_t BaudToSpeed(int baud) {
    for (const SpeedEntry& e : kSpeeds)
        if (e.baud == baud)
            return e.speed;
    return B0;
}

PtyLine::~PtyLine() {
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
}

// Call it once per object, as it does not close descriptors from an earlier call. After a failure,
// whatever was opened is left to the destructor.
bool PtyLine::Open(int baud, std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = Errno("posix_openpt");
        return false;
    }
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = Errno("grantpt/unlockpt");
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = Errno("ptsname");
        return false;
    }
    // ptsname returns a buffer that a later call may overwrite, hence the copy.
    slaveName_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        error = Errno("open slave");
        return false;
    }
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0) {
        error = Errno("tcgetattr");
        return false;
    }
    cfmakeraw(&tio); // no echo, no line editing: bytes pass unchanged both ways
    const speed_t speed = BaudToSpeed(baud);
    // B0 would mean hanging up the line, so a rate without a constant, such as 12345, leaves the
    // terminal's speed as it was and Open still succeeds.
    if (speed != B0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    if (tcsetattr(slave_, TCSANOW, &tio) != 0) {
        error = Errno("tcsetattr");
        return false;
    }
    // Adds to the existing flags, and on the master only: reads there return at once with EAGAIN
    // when nothing waits.
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = Errno("fcntl");
        return false;
    }
    return true;
}

int PtyLine::ToolBaud() const {
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0)
        return 0;
    return SpeedToBaud(cfgetospeed(&tio));
}

void PtyLine::DropToolInput() const {
    if (slave_ >= 0)
        tcflush(slave_, TCIFLUSH);
}

bool ReplaceSymlink(const std::string& target, const std::string& link, std::string& error) {
    struct stat st {};
    // lstat examines the link itself, so a dangling link left by an earlier run is found and
    // removed; otherwise symlink would fail with EEXIST.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        if (unlink(link.c_str()) != 0) {
            error = Errno("unlink");
            return false;
        }
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = Errno("symlink");
        return false;
    }
    return true;
}

} // namespace sim
