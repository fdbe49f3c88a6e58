// Runs korva-sensor-sim as a child process for a test: a fresh link, log and control FIFO in a
// temporary directory, started and stopped with the object.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class SimProcess {
  public:
    using Bytes = std::vector<std::uint8_t>;

    // Starts the simulator with `args` added to --link, --log and --control, and waits up to 5 s for
    // its "ready" line. `executable` empty means the one named by KORVA_SIM_PATH.
    explicit SimProcess(const std::vector<std::string>& args = {}, const std::string& executable = {});
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    // Stops the simulator (SIGTERM, then wait) and removes the temporary directory.
    ~SimProcess();

    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    const std::string& linkPath() const { return linkPath_; }
    const std::string& logPath() const { return logPath_; }
    const std::string& slaveDevice() const { return slaveDevice_; }

    // Sends one control command ("silent 1") and waits up to 5 s until the simulator has taken it;
    // false when it refused the command or did not take it in time.
    bool control(const std::string& command);

    // Complete log lines written after the mark (all of them before the first mark).
    std::vector<std::string> logLines() const;
    // Frames the simulator took as requests ("RX" lines) after the mark, 36 bytes each.
    std::vector<Bytes> receivedFrames() const;
    // How many of them `match`. Reads the log line by line: a long run's log is never held whole, so that
    // a benchmark counting its cycles does not swell the process it measures.
    std::size_t countReceivedFrames(const std::function<bool(const Bytes&)>& match) const;
    // Requests taken after the mark with the seconds of their arrival (a monotonic clock of the simulator's):
    // the simulator must run with --log-times.
    struct TimedRequest {
        double seconds;
        Bytes bytes;
    };
    std::vector<TimedRequest> timedRequests() const;
    // Frames it received at a speed other than its own and ignored ("IGN" lines).
    std::vector<Bytes> ignoredFrames() const;
    // Everything it sent, one entry per answer ("TX" lines).
    std::vector<Bytes> sentAnswers() const;
    // Requests taken ("RX") and pieces sent ("TX") after the mark, in the order they happened.
    struct Traffic {
        bool sent; // TX: a piece the simulator sent; otherwise a request it took
        Bytes bytes;
    };
    std::vector<Traffic> traffic() const;
    // From now on the readers above see only what is logged later.
    void markLog();
    // Waits until at least `count` frames were received after the mark; false on time-out.
    bool waitForReceivedFrames(std::size_t count,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

    // Stops the simulator now; returns its exit status (as from waitpid), or -1.
    int stop();
    // Ends the simulator at once (SIGKILL), as a pulled cable ends the device; returns as stop().
    int kill();
    // Starts the simulator again with the same arguments on the same link, log and control paths (the
    // log starts afresh); true when it is ready.
    bool restart();

  private:
    std::vector<Bytes> framesTagged(const std::string& tag) const;
    void launch();

    std::string exe_;
    std::vector<std::string> args_;

    bool started_ = false;
    std::string error_;
    std::string dir_;
    std::string linkPath_;
    std::string logPath_;
    std::string controlPath_;
    std::string slaveDevice_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    std::size_t mark_ = 0;
};
