// The simulator as a process on a real pty, spoken to with plain POSIX calls as a tool would.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/frame_codec.h"
#include "support/sim_process.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An upper bound, not a fixed wait: a read stops waiting as soon as the bytes it asked for are in,
// so the length of this only costs time where an answer is missing.
constexpr milliseconds kAnswerTimeout{2000};
// How long a test listens to be sure that nothing (more) comes.
constexpr milliseconds kQuietTime{300};
// The same once the simulator has logged the request: an answer would be due a frame's line time later.
constexpr milliseconds kQuietAfterLogged{100};

// A frame is 36 bytes, or 18 words: three words of head and 15 of data. `data` may hold at most 15
// words, because the copy does not check; words not given are sent as zero.
Bytes Command(std::uint16_t code, std::uint16_t arg = 0, std::initializer_list<std::uint16_t> data = {}) {
    std::uint16_t words[15] = {};
    std::copy(data.begin(), data.end(), words);
    Bytes f(36);
    frame::EncodeCommand(f.data(), code, arg, words);
    return f;
}

// `index` counts 16-bit words, so word 1 lies at bytes 2 and 3. Only the pointer is passed on,
// which is why the tests assert an answer's size before they look into it.
std::uint16_t Word(const Bytes& b, int index) {
    return frame::WordAt(b.data(), index);
}

// The tool's end of the line: the linked device in raw mode at a chosen speed.
class ToolPort {
  public:
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of simulators that other cases start at the same time. With O_NONBLOCK a
    // read never hangs, so the waiting is left to poll(). After a failed open, fd_ stays -1.
    explicit ToolPort(const std::string& path, speed_t speed = B19200) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0)
            setSpeed(speed);
    }
    ~ToolPort() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    // The current settings are fetched first because tcsetattr() replaces the whole set. Raw mode
    // turns off echo, line editing and newline translation, which would alter binary frames. A pty
    // does not clock bits, so the speed is just a setting stored with the terminal that the other
    // side can look up.
    bool setSpeed(speed_t speed) {
        termios tio{};
        if (tcgetattr(fd_, &tio) != 0)
            return false;
        cfmakeraw(&tio);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        return tcsetattr(fd_, TCSANOW, &tio) == 0;
    }

    // One call without a retry: a partial write counts as failure. Success means that the kernel
    // has taken the bytes, not that the simulator has read them.
    bool write(const Bytes& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    }

    // Reads until `count` bytes have come or `timeout` has passed, then listens a little longer for
    // bytes beyond `count`.
    Bytes read(std::size_t count, milliseconds timeout = kAnswerTimeout) {
        Bytes got;
        drainUntil(got, count, Clock::now() + timeout);
        // The further 100 ms make a surplus visible: if 36 bytes are asked for and 40 are sent,
        // the result holds 40 and a check for 36 fails. After a time-out there is nothing to add.
        if (got.size() >= count)
            drainUntil(got, SIZE_MAX, Clock::now() + milliseconds(100));
        return got;
    }

    // Whatever arrives within `time`.
    Bytes listen(milliseconds time = kQuietTime) {
        Bytes got;
        // No buffer reaches SIZE_MAX bytes, so only the deadline ends this.
        drainUntil(got, SIZE_MAX, Clock::now() + time);
        return got;
    }

  private:
    // Appends to `got`. `count` is the total size wanted, including what `got` already holds, and
    // it can be overshot, since each read takes up to 512 bytes at once.
    void drainUntil(Bytes& got, std::size_t count, Clock::time_point deadline) {
        while (got.size() < count) {
            // The cast cuts off fractions, so less than a millisecond left counts as none.
            // Returning at zero or below also matters because poll() takes a negative time-out as
            // "wait forever".
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return;
            pollfd pfd{fd_, POLLIN, 0};
            // A time-out and a call interrupted by a signal both go back to the deadline check,
            // which alone decides when to give up.
            if (poll(&pfd, 1, static_cast<int>(left)) <= 0)
                continue;
            std::uint8_t buf[512];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            // A failed or empty read adds nothing and the loop goes on, so a broken line shows up
            // as too few bytes at the deadline.
            if (n > 0)
                got.insert(got.end(), buf, buf + n);
        }
    }

    int fd_ = -1;
};

// Runs every case on its own thread: each has its own simulator and line, so their waits overlap.
template <typename Case, std::size_t N, typename Body>
void RunCasesAtOnce(const Case (&cases)[N], Body body) {
    std::vector<std::thread> threads;
    for (const Case& c : cases)
        threads.emplace_back([&c, &body] {
            // GoogleTest keeps its trace per thread, so the case name has to be set in here for
            // failures to carry it. A fatal assertion in the body likewise ends only its own case.
            SCOPED_TRACE(c.name);
            body(c);
        });
    // The threads hold references to the cases and to `body`, so all of them must end before this
    // function returns.
    for (std::thread& t : threads)
        t.join();
}

// Compares whole lines: "SKIP 13 37 55 00" would not pass for "SKIP 13 37 55".
bool LogHas(const SimProcess& sim, const std::string& line) {
    for (const std::string& l : sim.logLines())
        if (l == line)
            return true;
    return false;
}

TEST(SimOverPty, EchoIsAnsweredWithSyncAndTheLogHoldsTheExactRequest) {
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath());
    ASSERT_TRUE(port.isOpen());
    const Bytes echo = Command(frame::CMD_ECHO, 0, {500, 1, 1, 1, 1, 1024, 512});
    ASSERT_TRUE(port.write(echo));
    const Bytes answer = port.read(36);
    ASSERT_EQ(answer.size(), 36u);
    EXPECT_EQ(Word(answer, 0), 0x00AA);
    EXPECT_EQ(Word(answer, 1), frame::CMD_ECHO);
    // The log comes from another process and may lag behind the answer. The wait is fatal on
    // failure because front() needs at least one entry.
    ASSERT_TRUE(sim.waitForReceivedFrames(1));
    EXPECT_EQ(sim.receivedFrames().front(), echo);
    ASSERT_EQ(sim.sentAnswers().size(), 1u);
    EXPECT_EQ(sim.sentAnswers().front(), answer);
}

TEST(SimOverPty, SensorAnswersOnlyAtItsOwnSpeed) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        speed_t toolSpeed;
        bool answered;
    };
    const Case cases[] = {
        {"same speed", {}, B19200, true},
        {"tool slower", {}, B9600, false},
        {"sensor set faster", {"--baud", "38400"}, B19200, false},
        {"both at 38400", {"--baud", "38400"}, B38400, true},
        {"speed check off", {"--ignore-tool-baud"}, B9600, true},
    };
    RunCasesAtOnce(cases, [](const Case& c) {
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.started()) << sim.error();
        ToolPort port(sim.linkPath(), c.toolSpeed);
        ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
        // Where silence is expected, listening for the quiet time is enough; read(36) would sit
        // out the full answer time-out.
        const Bytes answer = c.answered ? port.read(36) : port.listen();
        EXPECT_EQ(answer.size(), c.answered ? 36u : 0u);
        ASSERT_TRUE(sim.waitForReceivedFrames(c.answered ? 1 : 0));
        EXPECT_EQ(sim.receivedFrames().size(), c.answered ? 1u : 0u);
        // A request sent at the wrong speed is not lost without trace: it is listed as ignored
        // instead of received.
        EXPECT_EQ(sim.ignoredFrames().size(), c.answered ? 0u : 1u);
    });
}

TEST(SimOverPty, ReplyFaultsReachTheLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Bytes request;
        std::size_t size;
        int codeOffset; // byte offset of a frame's reply code in the answer, -1 if none
        int code;
    };
    // The reply code is word 1, at byte 2 of a frame, and moves with whatever comes first. Five
    // bytes of garbage give 5 + 36 = 41 bytes with the code at 5 + 2 = 7. A stray frame before a
    // block gives 36 + 128 = 164 bytes, with the stray frame's code at 2.
    const Case cases[] = {
        {"40-byte answers", {"--answer-bytes", "40"}, Command(frame::CMD_RUN), 40, 2, 8},
        {"garbage in front", {"--garbage", "5"}, Command(frame::CMD_RUN), 41, 7, 8},
        {"firmware text",
         {"--firmware-text", "KORVA-PY-9 FW V3.15"},
         Command(frame::CMD_FIRMWARE_INFO),
         72,
         -1,
         0},
        {"video block", {}, Command(frame::CMD_VIDEO_BLOCK, 64), 128, -1, 0},
        {"short video block", {"--short-block", "100"}, Command(frame::CMD_VIDEO_BLOCK, 0), 100, -1, 0},
        {"stray run frame", {"--stray-before-block"}, Command(frame::CMD_VIDEO_BLOCK, 0), 164, 2, 8},
        {"run frame for a read", {"--run-reply-to-read"}, Command(frame::CMD_READ_RAM, 1), 36, 2, 8},
        {"hardware code",
         {"--hw-code", "12", "--firmware-version", "319"},
         Command(frame::CMD_HARDWARE_INFO),
         36,
         2,
         12},
        {"echo sync in word 1", {"--echo-sync", "word1"}, Command(frame::CMD_ECHO), 36, 2, 0xAA},
    };
    RunCasesAtOnce(cases, [](const Case& c) {
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.started()) << sim.error();
        ToolPort port(sim.linkPath());
        ASSERT_TRUE(port.write(c.request));
        const Bytes answer = port.read(c.size);
        ASSERT_EQ(answer.size(), c.size);
        if (c.codeOffset >= 0) {
            // Put together by hand, high byte first, because an odd offset such as 7 is out of
            // reach for Word().
            EXPECT_EQ((answer[c.codeOffset] << 8) | answer[c.codeOffset + 1], c.code);
        }
    });
}

TEST(SimOverPty, StopAfterAnswersOnlyTheFirstRequestsThatExpectOne) {
    SimProcess sim({"--stop-after", "1"});
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath());
    ASSERT_TRUE(port.write(Command(frame::CMD_DUMMY))); // expects nothing, does not count
    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    EXPECT_EQ(port.read(36).size(), 36u);
    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    EXPECT_TRUE(port.listen().empty());
    // Three are the dummy and both echoes.
    ASSERT_TRUE(sim.waitForReceivedFrames(3)) << "silenced requests are still received and logged";
}

TEST(SimOverPty, ControlCommandsChangeBehaviourWhileRunning) {
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath());

    ASSERT_TRUE(sim.control("silent 1"));
    ASSERT_TRUE(port.write(Command(frame::CMD_RUN)));
    ASSERT_TRUE(sim.waitForReceivedFrames(1));
    EXPECT_TRUE(port.listen(kQuietAfterLogged).empty());

    ASSERT_TRUE(sim.control("silent 0"));
    ASSERT_TRUE(sim.control("firmware-version 309"));
    ASSERT_TRUE(port.write(Command(frame::CMD_HARDWARE_INFO)));
    const Bytes hw = port.read(36);
    ASSERT_EQ(hw.size(), 36u);
    EXPECT_EQ(Word(hw, 10), 309);

    ASSERT_TRUE(sim.control("stop-after 1")); // counts from now, not from the start
    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    EXPECT_EQ(port.read(36).size(), 36u);
    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    // Received frames add up from the start: run, hardware info and two echoes make four.
    ASSERT_TRUE(sim.waitForReceivedFrames(4)); // silenced requests are logged too
    EXPECT_TRUE(port.listen(kQuietAfterLogged).empty());

    // A limit of -1 lifts the stop; otherwise the next echo would go unanswered as well.
    ASSERT_TRUE(sim.control("stop-after -1"));
    ASSERT_TRUE(sim.control("answer-bytes 40"));
    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    EXPECT_EQ(port.read(40).size(), 40u);

    EXPECT_FALSE(sim.control("silent maybe"));
    EXPECT_FALSE(sim.control("no-such-setting 1"));
}

TEST(SimOverPty, AnswersWaitForTheLineAndTheConfiguredDelay) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        speed_t speed;
        milliseconds earliest;
    };
    // Request and answer are 72 bytes together; at 10 bits a byte with start and stop bit, that is
    // 720 bits, or 75 ms at 9600 baud.
    const Case cases[] = {
        {"two frames at 9600 baud", {"--baud", "9600"}, B9600, milliseconds(75)},
        {"late answer", {"--late-ms", "250"}, B19200, milliseconds(250)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.started()) << sim.error();
        ToolPort port(sim.linkPath(), c.speed);
        const auto start = Clock::now();
        ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
        ASSERT_EQ(port.read(36).size(), 36u);
        EXPECT_GE(Clock::now() - start, c.earliest);
    }
}

TEST(SimOverPty, BaudRateChangeIsAcknowledgedAtTheOldRate) {
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath(), B19200);
    // Argument 2 selects 38400. The port stays at 19200 until the acknowledgement is in, so
    // reading it shows which rate it was sent at.
    ASSERT_TRUE(port.write(Command(frame::CMD_SET_BAUDRATE, 2)));
    const Bytes ack = port.read(36);
    ASSERT_EQ(ack.size(), 36u);
    EXPECT_EQ(Word(ack, 1), frame::CMD_SET_BAUDRATE);

    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    EXPECT_TRUE(port.listen().empty()) << "the sensor has left 19200";

    ASSERT_TRUE(port.setSpeed(B38400));
    ASSERT_TRUE(port.write(Command(frame::CMD_READ_RAM, 1)));
    const Bytes para1 = port.read(36);
    ASSERT_EQ(para1.size(), 36u);
    // Data starts at word 3, so this is data word 3 of the frame, and it holds the same 2 that the
    // command carried.
    EXPECT_EQ(Word(para1, 3 + 3), 2) << "RS-232-Baudrate follows the change";
    EXPECT_TRUE(LogHas(sim, "RATE 38400"));
    EXPECT_TRUE(LogHas(sim, "BAUD 38400"));
}

TEST(SimOverPty, ToolMayCloseAndReopenTheLine) {
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    for (int round = 0; round < 3; ++round) {
        // The port lives for one round, so its destructor closes the line before the next round
        // opens it again on the same simulator.
        ToolPort port(sim.linkPath());
        ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
        ASSERT_EQ(port.read(36).size(), 36u) << "round " << round;
    }
}

TEST(SimOverPty, NoiseBeforeARequestIsSkipped) {
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath());
    Bytes bytes = {0x13, 0x37, 0x55};
    const Bytes echo = Command(frame::CMD_ECHO);
    bytes.insert(bytes.end(), echo.begin(), echo.end());
    // Noise and request go out in one write, so no pause helps the simulator to find where the
    // frame begins.
    ASSERT_TRUE(port.write(bytes));
    EXPECT_EQ(port.read(36).size(), 36u);
    EXPECT_TRUE(LogHas(sim, "SKIP 13 37 55"));
    ASSERT_EQ(sim.receivedFrames().size(), 1u);
    EXPECT_EQ(sim.receivedFrames().front(), echo);
}

TEST(SimOverPty, RecordFramesComeUnasked) {
    SimProcess sim({"--unsolicited-record-ms", "20"});
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath());
    const Bytes got = port.read(72);
    // At least 72, not exactly: frames keep coming while read() listens for its extra 100 ms.
    ASSERT_GE(got.size(), 72u);
    EXPECT_EQ(Word(got, 1), 18);
    // The 18 in the index is the length of a frame in words, which leads to the second frame; the
    // 18 compared with is the reply code.
    EXPECT_EQ(Word(got, 18 + 1), 18);
    EXPECT_EQ(Word(got, 18 + 16), Word(got, 16) + 1) << "consecutive measurements";
    EXPECT_TRUE(sim.receivedFrames().empty());
}

TEST(SimOverPty, MarkLimitsTheFramesSeen) {
    SimProcess sim;
    ASSERT_TRUE(sim.started()) << sim.error();
    ToolPort port(sim.linkPath());
    ASSERT_TRUE(port.write(Command(frame::CMD_ECHO)));
    ASSERT_EQ(port.read(36).size(), 36u);
    sim.markLog();
    EXPECT_TRUE(sim.receivedFrames().empty());
    ASSERT_TRUE(port.write(Command(frame::CMD_RUN)));
    ASSERT_EQ(port.read(36).size(), 36u);
    // Only frames after the mark count, so the earlier echo cannot satisfy this wait.
    ASSERT_TRUE(sim.waitForReceivedFrames(1));
    EXPECT_EQ(Word(sim.receivedFrames().front(), 1), frame::CMD_RUN);
}

TEST(SimOverPty, LinkReplacesAnOldOneAndGoesAwayOnSigterm) {
    char dir[] = "/tmp/korva-link-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/port";
    // The old link points nowhere, so it has to be replaced as a link; following it would lead to
    // no file.
    ASSERT_EQ(symlink("/nonexistent/old", link.c_str()), 0);
    {
        SimProcess sim({"--link", link}); // the later --link wins
        ASSERT_TRUE(sim.started()) << sim.error();
        // readlink() adds no terminator. The zeroed array, with its last byte held back, supplies
        // one.
        char target[PATH_MAX] = {};
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), sim.slaveDevice());
        const int status = sim.stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // lstat() looks at the link itself. stat() would follow it and also fail on a link left
        // dangling, which would hide the leftover.
        struct stat st {};
        EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
    }
    // rmdir() takes only an empty directory, so the link must be gone by now.
    rmdir(dir);
}

} // namespace
