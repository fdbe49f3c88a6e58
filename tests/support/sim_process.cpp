/*
 * Runs the simulator as a child process and learns what it did from its log file. launch() starts
 * it with paths in a temporary directory and waits for its ready line on a pipe; control() writes
 * a command and waits for the answer to appear in the log. The log queries read the file afresh at
 * each call, starting at mark_, which markLog() moves past the last complete line. stop() and
 * kill() both reap the child and set pid_ to -1, so a later call cannot signal a process that has
 * since been given the same id.
 */
#include "support/sim_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Also bounds the wait for an answer in control().
constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(2);

// A file that cannot be opened gives an empty string, so a log not yet created reads as one
// without lines.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Text up to and including the last line feed: a line still being written is left out.
std::string CompleteLines(const std::string& text) {
    // "RX 01\nTX 0" gives "RX 01\n"; without a line feed nothing is complete and the result is
    // empty.
    const auto end = text.rfind('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "0a ff" gives the bytes 10 and 255. An item that does not start as a hex number makes std::stoul
// throw.
SimProcess::Bytes ParseHex(const std::string& text) {
    SimProcess::Bytes bytes;
    std::istringstream in(text);
    for (std::string item; in >> item;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(item, nullptr, 16)));
    return bytes;
}

// Refusals count as well as successes, since control() waits for either.
std::size_t CountControlAnswers(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const std::string& line : lines)
        if (line.rfind("CTL ", 0) == 0 || line.rfind("CTL-ERR ", 0) == 0)
            ++n;
    return n;
}

} // namespace

// Failures do not throw: they leave started_ false and a text in error_. exe_ and dir_ are set
// only once the directory exists, so when they are empty restart() has nothing to launch and the
// destructor nothing to remove.
SimProcess::SimProcess(const std::vector<std::string>& args, const std::string& executable) {
    std::string exe = executable;
#ifdef KORVA_SIM_PATH
    if (exe.empty())
        exe = KORVA_SIM_PATH;
#endif
    if (exe.empty()) {
        error_ = "no simulator executable (KORVA_SIM_PATH not defined)";
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korva-sim-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so `pattern` holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    dir_ = pattern;
    linkPath_ = dir_ + "/ttyKORVA";
    logPath_ = dir_ + "/sim.log";
    controlPath_ = dir_ + "/control";
    exe_ = exe;
    args_ = args;
    launch();
}

bool SimProcess::restart() {
    stop();
    // launch() overwrites stdoutFd_, so the old pipe end has to be closed first or the descriptor
    // would leak.
    if (stdoutFd_ >= 0)
        close(stdoutFd_);
    stdoutFd_ = -1;
    started_ = false;
    error_.clear();
    mark_ = 0;
    if (exe_.empty())
        return false;
    launch();
    return started_;
}

// Returns the raw waitpid status, to be read with WIFSIGNALED and the like, or -1 when no child is
// running.
int SimProcess::kill() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

void SimProcess::launch() {
    const std::string& exe = exe_;
    const std::vector<std::string>& args = args_;
    std::vector<std::string> argv = {exe, "--link", linkPath_, "--log", logPath_, "--control", controlPath_};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers refer to the strings in argv, which must not change from here until execv.
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the started program; the dup2 copy on its standard
    // output does not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return;
    }
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(cargv[0], cargv.data());
        // _exit skips the exit handlers and stream buffers copied from the parent. When execv
        // fails, the pipe closes here and the parent reads end-of-file.
        _exit(127);
    }
    // While the parent held its own write end, read() would never report end-of-file for a
    // simulator that died early.
    close(out[1]);
    stdoutFd_ = out[0];

    // Wait for "ready <device>\n".
    std::string text;
    const auto deadline = Clock::now() + kStartTimeout;
    // The line may arrive in several pieces, so text is collected until a line feed comes.
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // On this and the later failures pid_ stays set, so stop() or the destructor still
            // ends the child.
            error_ = "simulator not ready within 5 s";
            return;
        }
        pollfd pfd{stdoutFd_, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the deadline check.
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[256];
        const ssize_t n = read(stdoutFd_, buf, sizeof buf);
        if (n <= 0) {
            error_ = "simulator ended before it was ready";
            return;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    const std::string line = text.substr(0, text.find('\n'));
    if (line.rfind("ready ", 0) != 0) {
        error_ = "unexpected first line from simulator: " + line;
        return;
    }
    // Skips the six characters of "ready ": "ready /dev/pts/3" gives "/dev/pts/3".
    slaveDevice_ = line.substr(6);
    started_ = true;
}

// The child is ended before its files are removed, and the files go first because rmdir only
// removes an empty directory.
SimProcess::~SimProcess() {
    stop();
    if (stdoutFd_ >= 0)
        close(stdoutFd_);
    if (!dir_.empty()) {
        unlink(linkPath_.c_str());
        unlink(controlPath_.c_str());
        unlink(logPath_.c_str());
        rmdir(dir_.c_str());
    }
}

// Asks with SIGTERM, polls for up to 5 s, then forces the end with SIGKILL. The result is the raw
// wait status, or -1 without a child.
int SimProcess::stop() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + kStopTimeout;
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollStep);
    if (done == 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return status;
}

bool SimProcess::control(const std::string& command) {
    if (!started_)
        return false;
    // Counted before the command is written; otherwise a quick answer could already be in the
    // count and the wait would run to its time-out.
    const std::size_t before = CountControlAnswers(SplitLines(CompleteLines(ReadFile(logPath_))));
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking.
    const int fd = open(controlPath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string line = command + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    if (!written)
        return false;
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        const std::vector<std::string> lines = SplitLines(CompleteLines(ReadFile(logPath_)));
        // With 3 answers before, a fourth ends the wait. The search from the back finds the
        // newest: "CTL " means success, "CTL-ERR " gives false.
        if (CountControlAnswers(lines) > before) {
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                if (it->rfind("CTL", 0) == 0)
                    return it->rfind("CTL ", 0) == 0;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return false;
}

std::vector<std::string> SimProcess::logLines() const {
    const std::string text = CompleteLines(ReadFile(logPath_));
    // mark_ is a byte offset into the file, not a line count; a mark at or past the end gives no
    // lines.
    return SplitLines(mark_ < text.size() ? text.substr(mark_) : std::string());
}

void SimProcess::markLog() {
    // The end of the last complete line, found from the file's end without reading the whole log.
    std::ifstream in(logPath_, std::ios::binary | std::ios::ate);
    std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    char chunk[4096];
    while (end > 0) {
        const std::streamoff n = std::min<std::streamoff>(end, sizeof chunk);
        in.seekg(end - n);
        in.read(chunk, n);
        const std::string_view piece(chunk, static_cast<std::size_t>(n));
        if (const auto lf = piece.rfind('\n'); lf != std::string_view::npos) {
            // For a 5000-byte log the first chunk starts at 904; a last line feed at index 4000 in
            // it sets the mark to 4905.
            mark_ = static_cast<std::size_t>(end - n) + lf + 1;
            return;
        }
        end -= n;
    }
    mark_ = 0;
}

std::size_t SimProcess::countReceivedFrames(const std::function<bool(const Bytes&)>& match) const {
    std::ifstream in(logPath_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(mark_));
    std::size_t count = 0;
    // A line still being written has no line feed yet and is left out, as logLines() does.
    for (std::string line; std::getline(in, line) && !in.eof();)
        if (line.rfind("RX ", 0) == 0 && match(ParseHex(line.substr(3))))
            ++count;
    return count;
}

std::vector<SimProcess::Bytes> SimProcess::framesTagged(const std::string& tag) const {
    std::vector<Bytes> frames;
    // The space keeps a tag from matching a longer one that begins the same way.
    const std::string prefix = tag + " ";
    for (const std::string& line : logLines())
        if (line.rfind(prefix, 0) == 0)
            frames.push_back(ParseHex(line.substr(prefix.size())));
    return frames;
}

std::vector<SimProcess::Bytes> SimProcess::receivedFrames() const {
    return framesTagged("RX");
}

// Each RX line takes the time of the latest AT line before it: "AT 2500000" gives 2.5. Requests
// logged before the first AT line since the mark are left out.
std::vector<SimProcess::TimedRequest> SimProcess::timedRequests() const {
    std::vector<TimedRequest> out;
    double at = -1.0;
    for (const std::string& line : logLines()) {
        if (line.rfind("AT ", 0) == 0)
            at = std::stod(line.substr(3)) / 1e6;
        else if (line.rfind("RX ", 0) == 0 && at >= 0.0)
            out.push_back({at, ParseHex(line.substr(3))});
    }
    return out;
}

std::vector<SimProcess::Bytes> SimProcess::ignoredFrames() const {
    return framesTagged("IGN");
}

std::vector<SimProcess::Bytes> SimProcess::sentAnswers() const {
    return framesTagged("TX");
}

// Keeps the order of the log, with true marking the simulator's answers; IGN lines are not
// included.
std::vector<SimProcess::Traffic> SimProcess::traffic() const {
    std::vector<Traffic> out;
    for (const std::string& line : logLines()) {
        if (line.rfind("RX ", 0) == 0)
            out.push_back({false, ParseHex(line.substr(3))});
        else if (line.rfind("TX ", 0) == 0)
            out.push_back({true, ParseHex(line.substr(3))});
    }
    return out;
}

// Counts from the mark, not from the start of the log. The frames are checked before the clock, so
// a zero time-out still succeeds when enough are already there.
bool SimProcess::waitForReceivedFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (receivedFrames().size() < count) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}
