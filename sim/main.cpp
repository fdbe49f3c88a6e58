// korva-sensor-sim: plays a KORVA-QZ sensor on a pseudo-terminal.
// One thread, one ppoll() on the pty master, the control FIFO and the next deadline (a scheduled answer
// or an unsolicited record); SIGTERM and SIGINT are let through only while ppoll() waits.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/frame_codec.h"
#include "sim/line_model.h"
#include "sim/options.h"
#include "sim/pty_line.h"
#include "sim/sensor_model.h"

namespace {

// Written by the signal handler, hence volatile sig_atomic_t. Run() tests it at the start of each
// pass, so a pass under way is finished first.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Bytes that wait on the tool's side without being read are dropped beyond this.
constexpr std::size_t kMaxUnread = 64 * 1024;

// Two upper-case digits per byte, a blank between bytes: {0x0A, 0xF3} gives "0A F3", and no bytes
// give an empty string.
std::string Hex(const std::uint8_t* data, std::size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            out += ' ';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
    return out;
}

// Owns its FILE and closes it on destruction, so it is handed on by reference; a copy would close
// the same file twice.
class Log {
  public:
    // An empty path turns logging off and counts as success. Otherwise an existing file is
    // truncated; when that fails, main() prints the errno that fopen() left.
    bool Open(const std::string& path) {
        if (path.empty())
            return true;
        file_ = std::fopen(path.c_str(), "w");
        return file_ != nullptr;
    }
    ~Log() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    void Line(const std::string& tag, const std::string& text) {
        if (file_ == nullptr)
            return;
        std::fprintf(file_, "%s %s\n", tag.c_str(), text.c_str());
        // Flushed after each line, so that a reader of the file sees it while the simulator is
        // still running.
        std::fflush(file_);
    }
    void Bytes(const char* tag, const std::uint8_t* data, std::size_t n) { Line(tag, Hex(data, n)); }

  private:
    std::FILE* file_ = nullptr;
};

// One chunk that leaves as a whole when `due` has come. A positive switchToBaud becomes the
// sensor's rate as the chunk leaves; 0 keeps the rate.
struct Outgoing {
    sim::Clock::time_point due;
    std::vector<std::uint8_t> bytes;
    int switchToBaud = 0;
};

// Bytes from the tool pass through splitter_ into requests, model_ turns a request into a reply,
// and OnRequest() adds the configured faults and queues the result with a due time. SendDue()
// moves due chunks from queue_ to unread_, which Flush() writes to the pty. Unsolicited and
// triggered records join the same queue. opts_ holds the live settings: control lines and a change
// of rate both alter it.
class Simulator {
  public:
    Simulator(sim::Options opts, sim::PtyLine& line, Log& log, int controlFd)
        : opts_(std::move(opts)), line_(line), log_(log), controlFd_(controlFd), model_(opts_.sensor),
          rng_(opts_.faults.seed) {
        clock_.setEnabled(opts_.lineTime);
        // Runs after the model has applied its presets, so the rate wins over a preset of the baud
        // index, in RAM and EEPROM. 57600 is stored as 3; a rate outside the model's five gives
        // -1, which SetBaudIndex() stores as 1.
        model_.SetBaudIndex(sim::IndexForBaud(opts_.baud));
        ScheduleFirstRecord(sim::Clock::now());
        ScheduleFirstTrigger(sim::Clock::now());
    }

    // Returns 0 after a stop signal and 1 when ppoll() fails. `waitMask` must leave SIGTERM and
    // SIGINT unblocked, or neither could end the wait.
    int Run(const sigset_t& waitMask) {
        log_.Line("RATE", std::to_string(opts_.baud));
        while (g_stop == 0) {
            const auto now = sim::Clock::now();
            WatchToolBaud();
            SendDue(now);
            SendUnsolicited(now);
            SendTriggered(now);
            Flush();

            pollfd fds[2] = {{line_.master(), POLLIN, 0}, {controlFd_, POLLIN, 0}};
            // Asked for only while bytes wait: a pty with room is writable all the time, and
            // ppoll() would return at once in every pass.
            if (!unread_.empty())
                fds[0].events |= POLLOUT;
            const nfds_t count = controlFd_ >= 0 ? 2 : 1;
            timespec wait{};
            const bool timed = NextDeadline(now, wait);
            const int ready = ppoll(fds, count, timed ? &wait : nullptr, &waitMask);
            if (ready < 0) {
                // A signal ends the wait without an event to handle; the loop head then looks at
                // g_stop.
                if (errno == EINTR)
                    continue;
                std::perror("ppoll");
                return 1;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
                ReadLine();
            if (count > 1 && (fds[1].revents & POLLIN))
                ReadControl();
        }
        return 0;
    }

  private:
    void WatchToolBaud() {
        const int baud = line_.ToolBaud();
        if (baud != toolBaud_) {
            toolBaud_ = baud;
            log_.Line("BAUD", std::to_string(baud));
        }
    }

    // Returns false when nothing is scheduled, and ppoll() then waits without a limit. The front
    // of queue_ is enough even if a later entry is due earlier, because SendDue() stops at the
    // first entry that is not due.
    bool NextDeadline(sim::Clock::time_point now, timespec& wait) const {
        sim::Clock::time_point next = sim::Clock::time_point::max();
        if (!queue_.empty())
            next = queue_.front().due;
        if (opts_.faults.unsolicitedRecordMs > 0)
            next = std::min(next, nextRecord_);
        if (opts_.triggerMs > 0)
            next = std::min(next, nextTrigger_);
        if (next == sim::Clock::time_point::max())
            return false;
        // A deadline already past becomes zero, since ppoll() refuses a negative time. 1.5 s ahead
        // gives tv_sec 1 and tv_nsec 500000000.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(next - now, sim::Clock::duration{}));
        wait.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
        wait.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
        return true;
    }

    // Reads until read() has nothing more to give, so the master has to be non-blocking.
    void ReadLine() {
        std::uint8_t buf[4096];
        for (;;) {
            const ssize_t n = read(line_.master(), buf, sizeof buf);
            if (n <= 0)
                break;
            splitter_.Feed(buf, static_cast<std::size_t>(n));
        }
        // The tool may have changed its speed since the pass began, and OnRequest() compares
        // against toolBaud_.
        WatchToolBaud();
        const auto now = sim::Clock::now();
        while (auto request = splitter_.Next()) {
            LogSkipped();
            OnRequest(*request, now);
        }
        LogSkipped();
    }

    void LogSkipped() {
        const std::vector<std::uint8_t> skipped = splitter_.TakeSkipped();
        if (!skipped.empty())
            log_.Bytes("SKIP", skipped.data(), skipped.size());
    }

    // A request at another speed than the sensor's is noise to the sensor: logged, never answered.
    void OnRequest(const sim::Frame& request, sim::Clock::time_point now) {
        if (!opts_.ignoreToolBaud && toolBaud_ != opts_.baud) {
            log_.Bytes("IGN", request.data(), request.size());
            return;
        }
        if (opts_.logTimes)
            log_.Line(
                "AT",
                std::to_string(
                    std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count()));
        log_.Bytes("RX", request.data(), request.size());
        // Stands ahead of the checks below, so the clock also learns of requests that get no
        // answer.
        const auto arrived = clock_.RequestArrived(now, request.size(), opts_.baud);
        if (opts_.faults.silent)
            return;
        const bool expectsAnswer = frame::WordAt(request.data(), 1) != frame::CMD_DUMMY;
        // With stop-after 2, replies are made while answered_ is 0 and 1; the next request finds 2
        // >= 2 and ends here, before the model, so it changes no sensor state.
        if (expectsAnswer && opts_.faults.stopAfter >= 0 && answered_ >= opts_.faults.stopAfter)
            return;
        if (IgnoresCommand(request))
            return;
        std::optional<sim::Reply> reply = model_.Handle(request.data());
        if (!reply)
            return;
        // Counted only once the model has replied, so dummy frames, unknown codes and ignored
        // commands do not use up stop-after.
        ++answered_;
        const sim::Faults& f = opts_.faults;
        std::vector<std::uint8_t> bytes =
            sim::AddNoise(reply->bytes, {f.garbage, f.garbageInside, f.garbageInsideAt}, rng_);
        auto due =
            clock_.AnswerDelivered(arrived, bytes.size(), opts_.baud) + std::chrono::milliseconds(f.lateMs);
        if (f.splitMs > 0 && bytes.size() > 1) {
            // The first half now, the rest (and any change of rate) once the pause has passed.
            const auto half = static_cast<std::ptrdiff_t>(bytes.size() / 2);
            // 7 bytes leave as 3 and 4. This half carries 0, so the rate changes only when the
            // second half leaves.
            queue_.push_back({due, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + half), 0});
            bytes.erase(bytes.begin(), bytes.begin() + half);
            due += std::chrono::milliseconds(f.splitMs);
        }
        queue_.push_back({due, std::move(bytes), reply->switchToBaud});
        // Noise on the line after the answer, while the tool has no request outstanding or sends the next.
        if (f.garbageBetween > 0) {
            std::vector<std::uint8_t> noise = sim::AddNoise({}, {f.garbageBetween, 0, -1}, rng_);
            // Timed from the answer's own due time, which already includes the late and split
            // delays, so the noise stays behind the answer.
            const auto noiseDue = clock_.AnswerDelivered(due, noise.size(), opts_.baud);
            queue_.push_back({noiseDue, std::move(noise), 0});
        }
    }

    // A sensor that takes one command without acting on it or answering, and serves every other.
    bool IgnoresCommand(const sim::Frame& request) const {
        return opts_.faults.ignoreCommand >= 0 &&
               frame::WordAt(request.data(), 1) == static_cast<std::uint16_t>(opts_.faults.ignoreCommand);
    }

    void ScheduleFirstRecord(sim::Clock::time_point now) {
        nextRecord_ = now + std::chrono::milliseconds(opts_.faults.unsolicitedRecordMs);
    }

    // Queues at most one record per call. With a period of 100 ms and a record set for 1000, a
    // call at 1030 sets the next for 1100; a call at 1350 finds 1100 past and sets 1450.
    void SendUnsolicited(sim::Clock::time_point now) {
        const int period = opts_.faults.unsolicitedRecordMs;
        if (period <= 0 || now < nextRecord_)
            return;
        // Moves on before the check for silence: a deadline left in the past would make
        // NextDeadline() return a zero wait in every pass, and Run() would spin.
        nextRecord_ += std::chrono::milliseconds(period);
        if (nextRecord_ <= now)
            nextRecord_ = now + std::chrono::milliseconds(period); // no burst after a stall
        if (opts_.faults.silent)
            return;
        sim::Reply reply = model_.UnsolicitedRecord();
        const auto due = clock_.AnswerDelivered(now, reply.bytes.size(), opts_.baud);
        queue_.push_back({due, std::move(reply.bytes), 0});
    }

    void ScheduleFirstTrigger(sim::Clock::time_point now) {
        nextTrigger_ = now + std::chrono::milliseconds(opts_.triggerMs);
    }

    // An edge at the trigger input: with RS-232-Mode 1 in RAM the sensor sends the measurement it takes.
    void SendTriggered(sim::Clock::time_point now) {
        const int period = opts_.triggerMs;
        if (period <= 0 || now < nextTrigger_)
            return;
        // Moves on even while the sensor does not send on a trigger, so edges that pass meanwhile
        // are lost, not saved up.
        nextTrigger_ += std::chrono::milliseconds(period);
        if (nextTrigger_ <= now)
            nextTrigger_ = now + std::chrono::milliseconds(period);
        if (opts_.faults.silent || !model_.SendsOnTrigger())
            return;
        sim::Reply reply = model_.UnsolicitedRecord();
        const auto due = clock_.AnswerDelivered(now, reply.bytes.size(), opts_.baud);
        queue_.push_back({due, std::move(reply.bytes), 0});
    }

    // Answers leave in the order they were made, each when its time has come.
    void SendDue(sim::Clock::time_point now) {
        while (!queue_.empty() && queue_.front().due <= now) {
            Outgoing& out = queue_.front();
            log_.Bytes("TX", out.bytes.data(), out.bytes.size());
            unread_.insert(unread_.end(), out.bytes.begin(), out.bytes.end());
            // Requests handled from here on are compared with the new rate. A switch to the rate
            // already in use logs nothing.
            if (out.switchToBaud > 0 && out.switchToBaud != opts_.baud) {
                opts_.baud = out.switchToBaud;
                log_.Line("RATE", std::to_string(opts_.baud));
            }
            queue_.pop_front();
        }
    }

    // A write may take only a part. The rest stays at the front of unread_, in order, and Run()
    // then asks for POLLOUT.
    void Flush() {
        while (!unread_.empty()) {
            const ssize_t n = write(line_.master(), unread_.data(), unread_.size());
            if (n <= 0)
                break;
            unread_.erase(unread_.begin(), unread_.begin() + n);
        }
        // Exactly 65536 bytes are still kept. Beyond that the tool's side is emptied too, since
        // clearing unread_ alone could leave the start of a frame there without its end.
        if (unread_.size() > kMaxUnread) {
            log_.Line("DROP", std::to_string(unread_.size()) + " bytes nobody read");
            unread_.clear();
            line_.DropToolInput();
        }
    }

    void ReadControl() {
        char buf[1024];
        for (;;) {
            const ssize_t n = read(controlFd_, buf, sizeof buf);
            if (n <= 0)
                break;
            // A line may arrive in pieces: after "silent 1\nlate-" the first command is applied
            // and "late-" waits here for the rest and its newline.
            control_.append(buf, static_cast<std::size_t>(n));
        }
        std::size_t eol;
        while ((eol = control_.find('\n')) != std::string::npos) {
            const std::string line = control_.substr(0, eol);
            control_.erase(0, eol + 1);
            OnControl(line);
        }
    }

    void OnControl(const std::string& line) {
        std::string name, error;
        // A refused line spoils only this copy. It starts from opts_, so a rate that SendDue() has
        // switched to survives commands about other settings.
        sim::Options changed = opts_;
        if (!sim::ApplyControlLine(line, changed, name, error)) {
            log_.Line("CTL-ERR", line + ": " + error);
            return;
        }
        opts_ = std::move(changed);
        model_.config() = opts_.sensor;
        clock_.setEnabled(opts_.lineTime);
        if (name == "stop-after")
            answered_ = 0; // the limit counts from now
        if (name == "baud") {
            model_.SetBaudIndex(sim::IndexForBaud(opts_.baud));
            log_.Line("RATE", std::to_string(opts_.baud));
        }
        // Without a new start the old time would still count: after a start with period 0 it has
        // long passed, and a record would be made at once.
        if (name == "unsolicited-record-ms")
            ScheduleFirstRecord(sim::Clock::now());
        if (name == "trigger-ms")
            ScheduleFirstTrigger(sim::Clock::now());
        log_.Line("CTL", line);
    }

    // Has to stay declared ahead of model_ and rng_: members are constructed in this order, and
    // both are built from opts_.
    sim::Options opts_;
    sim::PtyLine& line_;
    Log& log_;
    int controlFd_;
    sim::SensorModel model_;
    sim::FrameSplitter splitter_;
    sim::LineClock clock_;
    std::mt19937 rng_;
    std::deque<Outgoing> queue_;
    // Bytes that have left the sensor but that the pty has not taken yet.
    std::vector<std::uint8_t> unread_;
    std::string control_;
    sim::Clock::time_point nextRecord_{};
    sim::Clock::time_point nextTrigger_{};
    long answered_ = 0;
    // Not a value for any speed, so the first pass logs a BAUD line even if the tool's speed is
    // unknown (0).
    int toolBaud_ = -1;
};

// Makes a FIFO at `path` and opens it for reading and writing, so that it never reports a hang-up
// when a writer goes away.
int OpenControlFifo(const std::string& path, std::string& error) {
    // Only a FIFO is removed to make room. With any other file at the path mkfifo() fails and the
    // file stays; lstat() does not follow links, so a symbolic link to a FIFO is kept as well.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        unlink(path.c_str());
    if (mkfifo(path.c_str(), 0600) != 0) {
        error = "mkfifo " + path + ": " + std::strerror(errno);
        return -1;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        error = "open " + path + ": " + std::strerror(errno);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    // Looked for ahead of parsing, which would refuse a command line without --link.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("korva-sensor-sim: plays a KORVA-QZ sensor on a pseudo-terminal (see man "
                        "korva-sensor-sim)\n%s",
                        sim::UsageText());
            return 0;
        }
    }
    sim::Options opts;
    std::string error;
    if (!sim::ParseCommandLine(argc, argv, opts, error)) {
        std::fprintf(stderr, "korva-sensor-sim: %s\n%s", error.c_str(), sim::UsageText());
        return 2;
    }

    // The stop signals stay blocked except inside ppoll(), which then returns EINTR.
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    // `waitMask` is the mask from before the block; taking both signals out covers a parent that
    // started this process with them blocked.
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Answers leave when their line time is over, not up to 50 us later as the default timer slack allows.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    sim::PtyLine line;
    if (!line.Open(opts.baud, error)) {
        std::fprintf(stderr, "korva-sensor-sim: %s\n", error.c_str());
        return 1;
    }
    Log log;
    if (!log.Open(opts.log)) {
        std::fprintf(stderr, "korva-sensor-sim: cannot write %s: %s\n", opts.log.c_str(),
                     std::strerror(errno));
        return 1;
    }
    int controlFd = -1;
    if (!opts.control.empty() && (controlFd = OpenControlFifo(opts.control, error)) < 0) {
        std::fprintf(stderr, "korva-sensor-sim: %s\n", error.c_str());
        return 1;
    }
    // Comes last, so a tool that finds the link also finds the log and control FIFO in place, and
    // a failure above leaves no link behind.
    if (!sim::ReplaceSymlink(line.slaveName(), opts.link, error)) {
        std::fprintf(stderr, "korva-sensor-sim: %s\n", error.c_str());
        if (controlFd >= 0)
            unlink(opts.control.c_str());
        return 1;
    }

    std::printf("ready %s\n", line.slaveName().c_str());
    // Stdout is block-buffered on a pipe; without the flush a waiting parent would not see the
    // ready line.
    std::fflush(stdout);

    // Works on its own copy of opts, so the paths removed below are still those of the command
    // line.
    Simulator simulator(opts, line, log, controlFd);
    const int rc = simulator.Run(waitMask);

    unlink(opts.link.c_str());
    if (controlFd >= 0) {
        close(controlFd);
        unlink(opts.control.c_str());
    }
    return rc;
}
