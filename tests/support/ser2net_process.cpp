/*
 * Runs a ser2net server as a child process, offering one serial device on two loopback TCP ports,
 * one with RFC 2217 control and one raw. The constructor makes a temporary directory, picks the
 * ports and writes the configuration; launch() then forks and polls until both ports listen.
 * Failures end as text in error_ with started_ not set by launch(). kill() and restart() imitate a
 * server that vanishes and returns on the same ports, and the destructor ends the child and
 * removes its files.
 */
#include "support/ser2net_process.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSer2net = "/usr/sbin/ser2net";

// A port of 127.0.0.1 nobody listens on now: the kernel's pick for a socket bound to port 0.
std::uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    // Closing frees the port for the server, but nothing reserves it: another process could take
    // it before the server binds.
    close(fd);
    return port;
}

// Whether something listens on 127.0.0.1:`port`, read from /proc/net/tcp without connecting (a connection
// would open the device behind the server).
bool Listening(std::uint16_t port) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    // The first line of the table holds column titles.
    std::getline(in, line);
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is a listening socket; connections on the same local port have other states.
        if (local == wanted && state == "0A")
            return true;
    }
    return false;
}

} // namespace

Ser2netProcess::Ser2netProcess(const std::string& device, int baud) : device_(device), baud_(baud) {
    if (access(kSer2net, X_OK) != 0) {
        error_ = std::string(kSer2net) + " is not installed";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korva-ser2net-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    // Set only once the directory exists: an empty dir_ tells restart() and the destructor that
    // there is nothing to launch from or to remove.
    dir_ = pattern;
    configPath_ = dir_ + "/ser2net.yaml";
    logPath_ = dir_ + "/ser2net.log";
    rfc2217Port_ = FreePort();
    rawPort_ = FreePort();
    // The kernel may pick the same port twice, as the first is already closed. A 0 means no port
    // was found and ends the loop.
    while (rawPort_ == rfc2217Port_ && rawPort_ != 0)
        rawPort_ = FreePort();
    // Both accepters lead to the same device; /dev/ttyS0 at 19200 gives
    // "serialdev,/dev/ttyS0,19200n81,local".
    const std::string connector = "serialdev," + device_ + "," + std::to_string(baud_) + "n81,local";
    std::ofstream config(configPath_);
    config << "%YAML 1.1\n---\n"
           << "connection: &rfc2217\n"
           << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfc2217Port_ << "\n"
           << "  connector: " << connector << "\n"
           << "  options:\n    chardelay: false\n"
           << "connection: &raw\n"
           << "  accepter: tcp,127.0.0.1," << rawPort_ << "\n"
           << "  connector: " << connector << "\n"
           << "  options:\n    chardelay: false\n";
    // Closing writes out the buffered text before the server reads the file.
    config.close();
    launch();
}

void Ser2netProcess::launch() {
    started_ = false;
    const std::string pidPath = dir_ + "/ser2net.pid";
    // -n keeps the server from detaching, so pid_ remains the process to wait for and signal. The
    // strings must live until execv, since cargv only points into them.
    std::vector<std::string> argv = {kSer2net, "-n", "-d", "-c", configPath_, "-P", pidPath};
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return;
    }
    if (pid_ == 0) {
        // Opened for appending, so a restart keeps the output of earlier runs.
        const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execv(cargv[0], cargv.data());
        // Reached only when execv fails. _exit leaves the parent's exit handlers and buffered
        // streams, copied by fork, untouched.
        _exit(127);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!(Listening(rfc2217Port_) && Listening(rawPort_))) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped and its number may be reused, so it must not be signalled
            // again.
            pid_ = -1;
            std::ifstream log(logPath_);
            std::ostringstream text;
            text << log.rdbuf();
            error_ = "ser2net ended: " + text.str();
            return;
        }
        // pid_ is kept here: the child still runs, and kill() or the destructor has to end it.
        if (Clock::now() > deadline) {
            error_ = "ser2net does not listen within 5 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    started_ = true;
}

void Ser2netProcess::kill() {
    // The guard matters beyond saving a call: a pid of -1 would signal every process the user may
    // signal, and 0 the whole process group.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    started_ = false;
}

bool Ser2netProcess::restart() {
    kill();
    error_.clear();
    if (dir_.empty())
        return false;
    // The configuration and both port numbers are reused, so clients can reconnect to the same
    // addresses.
    launch();
    return started_;
}

Ser2netProcess::~Ser2netProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        pid_t done = 0;
        // waitpid gives 0 while the child still runs; after 5 s of that, SIGKILL follows, which
        // cannot be ignored.
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        // The files go first because rmdir removes only an empty directory; a file that was never
        // written just makes unlink fail.
        for (const char* name : {"/ser2net.yaml", "/ser2net.log", "/ser2net.pid"})
            unlink((dir_ + name).c_str());
        rmdir(dir_.c_str());
    }
}
