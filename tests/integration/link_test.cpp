// The serial link against the simulator on a pseudo-terminal: opening the port, the receive handler,
// dummy frames, the line check and its 1.5 s time-out, a device that goes away.
#include "support/tool_fixture.h"

#include "core/frame_codec.h"
#include "gui/shell/shell.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"
#include "support/reference_link/wait.h"

#include <QSerialPort>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the link functions against the simulator and compares three views of each exchange: the
// bytes the simulator logged, the reply fields in gLink and the status line. Replies come in
// through a receive handler, so a test must pump events, or call something that waits, before it
// looks at them. gLink is global, and tests seed its fields first so that a later value can be
// traced to the call under test. ReceiveNotification does without the simulator and writes raw
// bytes into a pseudo-terminal itself.
class LinkTest : public ToolFixture {};

TEST_F(LinkTest, StartupOpensTheMappedPortAt19200EightNoneOneWithoutHandshake) {
    StartTool();
    const serial::LineSettings line = serial::CurrentLineSettings();
    EXPECT_EQ(line.baud, 19200);
    EXPECT_EQ(line.dataBits, QSerialPort::Data8);
    EXPECT_EQ(line.parity, QSerialPort::NoParity);
    EXPECT_EQ(line.stopBits, QSerialPort::OneStop);
    EXPECT_EQ(line.flowControl, QSerialPort::NoFlowControl);
    EXPECT_EQ(line.readBufferSize, 4096);
    EXPECT_EQ(line.device, sim_->slaveDevice());
    EXPECT_EQ(tk::GetCtrlInt(MainForm().portNumberDisplay), 1);
}

TEST_F(LinkTest, MissingDeviceShowsTheErrorTextAndTheToolKeepsRunning) {
    // COM1 is mapped to a path that does not exist, so opening fails while the rest of the tool
    // starts. The error must appear both in the main status and in the connection form, and a
    // later send must return 0 instead of writing.
    StartTool({}, false, {}, "[PORTS]\r\nCOM1 = /dev/korva-no-such-device\r\n");
    EXPECT_EQ(Status(), "No serial port found");
    EXPECT_EQ(tk::GetCtrlString(ConnectionForm().statusLine), "No serial port found");
    EXPECT_FALSE(serial::IsOpen(1));
    EXPECT_TRUE(tk::IsPanelVisible(W().shell.mainPanel));
    EXPECT_EQ(SendDummyFrame(1), 0);
    EXPECT_EQ(Status(), "Error transmit dummy byte!");
}

TEST_F(LinkTest, PortNumberOutsideTheRangeIsInvalid) {
    StartTool({}, false);
    EXPECT_EQ(serial::OpenCom(0, 19200), serial::ERR_INVALID_PORT);
    EXPECT_EQ(serial::OpenCom(256, 19200), serial::ERR_INVALID_PORT);
}

// Without a mapping, the device number is the port number less one: port 1 gives ttyS0 and port 12
// gives ttyS11.
TEST_F(LinkTest, UnmappedPortNumberNamesTheSerialDevice) {
    EXPECT_EQ(serial::DevicePathForPort(1), "/dev/ttyS0");
    EXPECT_EQ(serial::DevicePathForPort(12), "/dev/ttyS11");
}

TEST_F(LinkTest, CheckLineShowsLineOkAtOnceAndReturnsTheRunReply) {
    StartTool();
    // Clears the log of start-up traffic; the checks below expect exactly one request and one
    // answer.
    sim_->markLog();
    EXPECT_EQ(CheckLine(), 8);
    EXPECT_EQ(Status(), "Line Ok!");
    EXPECT_EQ(gLink.replyStatus, 8);
    EXPECT_EQ(gLink.frameReceived, 1);
    const auto frames = sim_->receivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    // Three 16-bit words: the 0x55 marker, the command 8 and a zero. frame::WordAt(data, 1) reads
    // bytes 2 and 3, the command.
    EXPECT_EQ(Bytes(frames[0].begin(), frames[0].begin() + 6), (Bytes{0x00, 0x55, 0x00, 0x08, 0x00, 0x00}));
    const auto answers = sim_->sentAnswers();
    ASSERT_EQ(answers.size(), 1u);
    // The first two words of an answer are not copied into frameWords: index i holds answer word 2
    // + i. Sixteen words from word 2 end at word 17, the last of a 36-byte frame.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(gLink.frameWords[i], frame::WordAt(answers[0].data(), 2 + i)) << "word " << i;
}

TEST_F(LinkTest, CheckLineAgainstASilentSensorTimesOutAfterMoreThanOneAndAHalfSeconds) {
    StartTool();
    ASSERT_TRUE(sim_->control("silent 1"));
    // Cleared so that the 1 expected at the end can only come from the time-out.
    gLink.stopRequest = 0;
    std::string statusDuringWait;
    // Fires inside CheckLine, which must therefore process events while it waits; nothing pumps
    // them afterwards, and the string would stay empty. At 1350 ms the time-out of 1.5 s must not
    // have struck yet.
    QTimer::singleShot(1350, TestScope(), [&] { statusDuringWait = Status(); });
    const double start = tk::Timer();
    EXPECT_EQ(CheckLine(), 0);
    const double elapsed = tk::Timer() - start;
    EXPECT_GT(elapsed, 1.5);
    EXPECT_LT(elapsed, 2.5);
    EXPECT_EQ(statusDuringWait, "Line Ok!") << "the time-out must not come before 1.5 s";
    EXPECT_EQ(Status(), "Timeout RS232-Line!");
    EXPECT_EQ(gLink.stopRequest, 1);
}

// Tests shorten the time-out and the protocol's pauses; a reset gives the tool's own lengths back.
TEST(LinkTimings, ResetGivesBackTheToolsTimeOutAndFullPauses) {
    gLink.replyTimeout = 0.1;
    gLink.pauseScale = 0.1;
    ResetLinkState();
    EXPECT_EQ(gLink.replyTimeout, 1.5);
    EXPECT_EQ(gLink.pauseScale, 1.0);
    const double start = MonotonicSeconds();
    Pause(0.05);
    EXPECT_GT(MonotonicSeconds() - start, 0.05);
    gLink.pauseScale = 0.1;
    const double shortStart = MonotonicSeconds();
    // The scale of 0.1 turns 0.5 s into a nominal 0.05 s. The lower bound shows that the shortened
    // pause is still kept, the upper one that the scale was applied.
    Pause(0.5);
    const double shortPause = MonotonicSeconds() - shortStart;
    EXPECT_GT(shortPause, 0.05);
    EXPECT_LT(shortPause, 0.5);
    // gLink outlives this test, so a scale left at 0.1 would shorten the pauses of later tests in
    // the same process.
    ResetLinkState();
}

TEST_F(LinkTest, FortyBytesAtOnceAreOneFrameAndTheRestIsDropped) {
    // Each answer is 4 bytes longer than the 36-byte frame. The first 36 are decoded, as
    // frameWords[15] matching word 17 (bytes 34 and 35) shows, and the surplus must not stay
    // queued as the start of the next frame.
    StartTool({"--answer-bytes", "40"});
    EXPECT_EQ(CheckLine(), 8);
    Pump(0.1);
    EXPECT_EQ(serial::GetInQLen(gLink.portNumber), 0);
    const auto answers = sim_->sentAnswers();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back().size(), 40u);
    EXPECT_EQ(gLink.frameWords[15], frame::WordAt(answers.back().data(), 17));
}

TEST_F(LinkTest, DummyFrameIsMarkerAndZerosAndNeverTouchesReplyStatus) {
    StartTool();
    sim_->markLog();
    // Seeds both fields with values the call can be judged by: replyStatus must keep its 8, while
    // the 0x1234 must be cleared.
    gLink.replyStatus = 8;
    gLink.frameWords[3] = 0x1234;
    EXPECT_EQ(SendDummyFrame(gLink.portNumber), 1);
    EXPECT_EQ(gLink.replyStatus, 8);
    EXPECT_EQ(Status(), "Writing RS-232 dummy byte ok!");
    EXPECT_EQ(gLink.frameWords[3], 0) << "the dummy frame clears FrameWords";
    // The write returns before the simulator has necessarily read the bytes, so wait for the frame
    // before indexing the log.
    ASSERT_TRUE(sim_->waitForReceivedFrames(1));
    Bytes expected(36, 0);
    expected[1] = 0x55;
    EXPECT_EQ(sim_->receivedFrames()[0], expected);
    Pump(0.2);
    EXPECT_EQ(gLink.replyStatus, 8) << "the sensor does not answer a dummy frame";
}

TEST_F(LinkTest, FrameWrittenJustBeforeTheDummyFrameReachesTheSensorWholeAndFirst) {
    // STOP or RUN right after a run request: the dummy frame's flush must not cut or drop the request
    // (on a pseudo-terminal an immediate flush drops what the other side has not read about a third of the
    // time, as a UART's flush cuts the bytes it has not sent).
    StartTool();
    Bytes dummy(36, 0);
    dummy[1] = 0x55;
    // The loss is intermittent, hence the repetition: if a third of the attempts failed, all 40
    // would pass with a chance of (2/3)^40, about one in ten million.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Marked anew in each attempt, so that waiting for two frames means the two written in
        // this one.
        sim_->markLog();
        BuildCommandFrame(frame::CMD_RUN, 0, gLink.frameWords);
        ASSERT_EQ(WriteCommandFrame(), 36);
        ASSERT_EQ(SendDummyFrame(gLink.portNumber), 1);
        ASSERT_TRUE(sim_->waitForReceivedFrames(2, std::chrono::milliseconds(1000)))
            << "attempt " << attempt << ": the run request was lost";
        const std::vector<Bytes> frames = sim_->receivedFrames();
        EXPECT_EQ(frame::WordAt(frames[0].data(), 1), frame::CMD_RUN) << "attempt " << attempt;
        EXPECT_EQ(frames[1], dummy) << "attempt " << attempt;
    }
}

TEST_F(LinkTest, LateReplyIsDecodedButTheNextTransactionWaitsForItsOwn) {
    replyTimeout_ = kShortTimeout;
    StartTool();
    ASSERT_TRUE(sim_->control("late-ms 500")); // after the time-out
    // Starts from no reply, so that the 8 seen further down is known to come from the late answer.
    gLink.replyStatus = frame::REPLY_NONE;
    EXPECT_EQ(RunTransaction({.command = frame::CMD_RUN, .awaited = frame::REPLY_RUN}), -1);
    // Takes in the late reply before the next transaction begins. That one must then return 1 for
    // its own generic reply and leave replyStatus at 1, not at the old 8.
    EXPECT_TRUE(PumpUntil([] { return gLink.replyStatus == 8; }, 2.0)) << "the late reply is still decoded";
    ASSERT_TRUE(sim_->control("late-ms 0"));
    EXPECT_EQ(RunTransaction({.command = frame::CMD_READ_RAM, .awaited = frame::REPLY_GENERIC}), 1);
    EXPECT_EQ(gLink.replyStatus, 1);
}

TEST_F(LinkTest, RunReplyDoesNotCompleteAWaitForAGenericReply) {
    replyTimeout_ = kShortTimeout;
    StartTool();
    // A run reply arriving while a generic one is awaited must not end the wait.
    EXPECT_EQ(RunTransaction({.command = frame::CMD_RUN, .awaited = frame::REPLY_GENERIC}), -1);
    EXPECT_EQ(gLink.replyStatus, 8);
}

TEST_F(LinkTest, DeviceThatDisappearsClosesThePortOnceAndEndsLoops) {
    StartTool();
    ASSERT_TRUE(serial::IsOpen(1));
    W().sensor.startLiveMode(false);
    sim_.reset(); // the simulator ends and its pseudo-terminal goes with it
    EXPECT_TRUE(PumpUntil([] { return !serial::IsOpen(1); }, 3.0));
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_EQ(Status(), "Unknown I/0 error");
    EXPECT_EQ(SendDummyFrame(1), 0);
}

// The receive notification on a bare pseudo-terminal: the handler runs once for 36 bytes and never for 35.
class ReceiveNotification : public ToolFixture {
  protected:
    // The order matters: openpty fills name_, the mapping loaded next points COM1 at it, and only
    // then can port 1 be opened and a handler be installed on it.
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
        termios t{};
        tcgetattr(slave_, &t);
        // Raw mode stops the terminal driver from echoing, translating or holding bytes back until
        // a line ends, so counts and values arrive as written.
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        // The counter is static and would otherwise carry over from the previous test.
        calls_ = 0;
        LoadOnly("[PORTS]\r\nCOM1 = " + std::string(name_) + "\r\n");
        ASSERT_EQ(serial::OpenCom(1, 19200), 0);
        serial::InstallReceiveHandler(1, &Count, 36);
    }
    // The base class is torn down first, while both ends of the pseudo-terminal are still open.
    void TearDown() override {
        ToolFixture::TearDown();
        close(master_);
        close(slave_);
    }
    void Send(int n) {
        Bytes bytes(static_cast<std::size_t>(n), 0x11);
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), n);
    }
    // Static because the handler is passed as a plain function pointer, which is also why calls_
    // is static. It reads nothing from the port, so the bytes stay queued.
    static void Count(const std::uint8_t*, int count) {
        ++calls_;
        EXPECT_EQ(count, 36);
    }
    int master_ = -1;
    int slave_ = -1;
    char name_[128] = {};
    static inline int calls_ = 0;
};

TEST_F(ReceiveNotification, ThirtyFiveBytesCauseNoCallAndTheThirtySixthOne) {
    Send(35);
    Pump(0.3);
    EXPECT_EQ(calls_, 0);
    EXPECT_EQ(serial::GetInQLen(1), 35);
    Send(1);
    EXPECT_TRUE(PumpUntil([] { return calls_ > 0; }, 1.0));
    // Gives a second, unwanted call time to happen: Count leaves all 36 bytes in the queue, and
    // the handler must not run again for them.
    Pump(0.1);
    EXPECT_EQ(calls_, 1);
}

TEST_F(ReceiveNotification, DecoderTakesFirstFrameAndFlushesTheRest) {
    // Puts the real decoder in place of the counter that SetUp installed.
    serial::InstallReceiveHandler(1, &OnComReceive, 36);
    // Word 1 of the reply becomes replyStatus and word 2 frameWords[0]. The last 4 of the 40 bytes
    // lie beyond the frame and must be gone from the queue afterwards.
    Bytes reply(40, 0);
    frame::PutWord(reply.data(), 1, 8);
    frame::PutWord(reply.data(), 2, 0x0102);
    ASSERT_EQ(write(master_, reply.data(), reply.size()), 40);
    EXPECT_TRUE(PumpUntil([] { return gLink.frameReceived == 1; }, 1.0));
    EXPECT_EQ(gLink.replyStatus, 8);
    EXPECT_EQ(gLink.frameWords[0], 0x0102);
    Pump(0.1);
    EXPECT_EQ(serial::GetInQLen(1), 0);
}

TEST_F(ReceiveNotification, InputQueueNeverHoldsMoreThan4096Bytes) {
    // With no handler nothing drains the queue, so its length shows the limit itself.
    serial::InstallReceiveHandler(1, nullptr, 36);
    Bytes junk(6000, 0x22);
    ASSERT_EQ(write(master_, junk.data(), junk.size()), 6000);
    Pump(0.3);
    EXPECT_LE(serial::GetInQLen(1), 4096);
    // Larger than the 4096-byte limit, so that it is the queue and not this buffer that bounds
    // what ComRd returns.
    std::vector<std::uint8_t> buf(8192);
    EXPECT_LE(serial::ComRd(1, buf.data(), static_cast<int>(buf.size())), 4096);
}

} // namespace
