// The data recorder against the simulator: recordings in the static and the triggered mode, their ends
// (completed, time-out, stop, file failures), the file they leave, and the recorder panel's other controls.
#include "live_mode_fixture.h"

#include "core/record_file_writer.h"
#include "core/recorder_file.h"
#include "gui/recorder/data_recorder.h"
#include "gui/shell/settings.h"
#include "gui/window/param_state.h"
#include "gui/window/recorder_state.h"
#include "gui/window/status.h"
#include "link/sensor_link.h"
#include "support/reference_link/serial_port.h"

#include <QDoubleSpinBox>
#include <QSerialPort>
#include <QSpinBox>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Root ignores permission bits; without CAP_DAC_OVERRIDE it obeys them like any user. Restored on exit.
class WithoutDacOverride {
  public:
    WithoutDacOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutDacOverride() {
        if (changed_)
            syscall(SYS_capset, &header_, saved_);
    }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2] = {};
    bool changed_ = false;
};

class Recorder : public LiveModeFixture {
  protected:
    static QWidget* Rec() { return W().shell.recorderPanel; }
    static std::string Box() { return tk::GetCtrlString(RecorderForm().statusBox); }
    static int Counter() { return tk::GetCtrlInt(RecorderForm().sampleCounter); }

    void StartRecorderTool(const std::vector<std::string>& simArgs = {}, const std::string& settings = {}) {
        StartTool(simArgs, true, settings);
        tk::DisplayPanel(Rec());
    }
    // The increment and the sample count, entered as the user enters them.
    static void Plan(double increment, int samples) {
        RecorderForm().incrementInput->setValue(increment);
        RecorderForm().sampleCountInput->setValue(samples);
    }
    std::string FilePath() const { return W().shell.recorderFilePath; }

    // Clicks START and returns when the recording has ended. `whileRecording` runs inside it after
    // `seconds`; then STOP is clicked unless `pressStop` is false. A recording that does not end within
    // 20 s is stopped and reported.
    static void Record(double seconds = -1.0, const std::function<void()>& whileRecording = {},
                       bool pressStop = true) {
        bool stoppedByGuard = false;
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, [whileRecording, pressStop] {
            if (whileRecording)
                whileRecording();
            if (pressStop && !W().sensor.liveModeStopped())
                QTest::mouseClick(RecorderForm().stopButton, Qt::LeftButton);
        });
        if (seconds >= 0.0)
            inside.start(static_cast<int>(seconds * 1000));
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stoppedByGuard = true;
            W().sensor.stopLiveMode();
        });
        guard.start(20000);
        // The recording runs as an operation of the window: the click returns at once.
        QTest::mouseClick(RecorderForm().startButton, Qt::LeftButton);
        if (!WaitForOperations(25.0))
            ADD_FAILURE() << "the recording did not end even when stopped";
        EXPECT_FALSE(stoppedByGuard) << "the recording did not end";
    }

    // Records until `done` holds (looked at every 10 ms), then calls `beforeStop` and presses STOP.
    static void RecordUntil(const std::function<bool()>& done, const std::function<void()>& beforeStop = {}) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (W().sensor.liveModeStopped() || !done())
                return;
            if (beforeStop)
                beforeStop();
            QTest::mouseClick(RecorderForm().stopButton, Qt::LeftButton);
        });
        watch.start(10);
        Record(-1.0, {}, false);
    }

    // The file split at CR LF; a rest without CR LF is returned as the last entry.
    std::vector<std::string> FileLines() const {
        const std::string text = ReadAll(FilePath());
        std::vector<std::string> lines;
        std::size_t pos = 0;
        for (std::size_t eol; (eol = text.find("\r\n", pos)) != std::string::npos; pos = eol + 2)
            lines.push_back(text.substr(pos, eol - pos));
        if (pos < text.size())
            lines.push_back(text.substr(pos));
        return lines;
    }
    std::vector<std::string> SampleLines() const {
        const auto lines = FileLines();
        return lines.size() > 7 ? std::vector<std::string>(lines.begin() + 7, lines.end())
                                : std::vector<std::string>{};
    }
    // The file line of every record frame the simulator sent, in order.
    std::vector<std::string> RecordLinesSent() const {
        std::vector<std::string> out;
        for (const Bytes& a : sim_->sentAnswers()) {
            if (a.size() != 36 || frame::WordAt(a.data(), 1) != 18)
                continue;
            std::uint16_t words[16];
            for (int i = 0; i < 16; ++i)
                words[i] = frame::WordAt(a.data(), 2 + i);
            std::string line = recorder::SampleLine(recorder::DecodeRecordWords(words), false);
            out.push_back(line.substr(0, line.size() - 2));
        }
        return out;
    }

    static void ExpectBox(std::uint32_t background, std::uint32_t text, bool bold) {
        EXPECT_EQ(tk::GetCtrlColor(RecorderForm().statusBox), background);
        EXPECT_EQ(tk::GetCtrlTextColor(RecorderForm().statusBox), text);
        EXPECT_EQ(tk::IsCtrlBold(RecorderForm().statusBox), bold);
    }
    static bool RecordingButtonsDimmed() {
        return Dimmed(MainForm().runButton) && Dimmed(MainForm().videoButton) &&
               Dimmed(SignalForm().teachButton) && Dimmed(RecorderForm().startButton) &&
               Dimmed(RecorderForm().fileButton) && Dimmed(RecorderForm().transferModeSelector);
    }
    static bool RecordingButtonsEnabled() {
        return !Dimmed(MainForm().runButton) && !Dimmed(MainForm().videoButton) &&
               !Dimmed(SignalForm().teachButton) && !Dimmed(RecorderForm().startButton) &&
               !Dimmed(RecorderForm().fileButton) && !Dimmed(RecorderForm().transferModeSelector);
    }
};

TEST_F(Recorder, StaticModeTakesTheRequestedSamplesIntoTheFile) {
    StartRecorderTool({"--no-line-time"});
    Plan(0.0, 100);
    sim_->markLog();
    bool dimmedWhileRecording = false;
    std::uint32_t boxColourWhileRecording = 0, boxTextWhileRecording = 0;
    bool boldWhileRecording = false;
    // Looks at the panel once, on the first event pass after the first sample was counted, so that the look
    // falls inside the recording however fast or slow the machine is.
    bool looked = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (looked || W().sensor.liveModeStopped() || Counter() < 1)
            return;
        looked = true;
        probe.stop();
        dimmedWhileRecording = RecordingButtonsDimmed();
        boxColourWhileRecording = tk::GetCtrlColor(RecorderForm().statusBox);
        boxTextWhileRecording = tk::GetCtrlTextColor(RecorderForm().statusBox);
        boldWhileRecording = tk::IsCtrlBold(RecorderForm().statusBox);
    });
    probe.start(1);
    Record();
    probe.stop();
    ASSERT_TRUE(looked) << "no event pass came while the recording ran";

    EXPECT_EQ(Status(), "Data-Recorder completed successfully!");
    EXPECT_EQ(Box(), "DATA-RECORDER COMPLETED!");
    ExpectBox(0xE0E0E0, 0x0000FF, false);
    EXPECT_EQ(W().recorder.outcome, OUTCOME_COMPLETED);
    EXPECT_TRUE(W().sensor.liveModeStopped()) << "no live mode runs";
    EXPECT_EQ(Counter(), 100);
    EXPECT_TRUE(RecordingButtonsEnabled());
    EXPECT_TRUE(dimmedWhileRecording);
    EXPECT_EQ(boxColourWhileRecording, 0x008000u);
    EXPECT_EQ(boxTextWhileRecording, 0xFFFFFFu);
    EXPECT_TRUE(boldWhileRecording);
    EXPECT_FALSE(Dimmed(RecorderForm().sampleCounter));
    EXPECT_FALSE(Dimmed(RecorderForm().durationSeconds));

    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 107u);
    EXPECT_EQ(lines[0], "Date:\t" + tk::GetCtrlString(RecorderForm().dateField));
    EXPECT_EQ(lines[1], "Time:\t" + tk::GetCtrlString(RecorderForm().timeField));
    EXPECT_EQ(lines[2], "Time-Increment[s]:\t0");
    EXPECT_EQ(lines[3], "Number of Samples:\t100");
    EXPECT_EQ(lines[6], "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]");
    EXPECT_EQ(SampleLines(), RecordLinesSent()) << "every record reply, in order, in the record word order";

    // Each request is CMD_RECORD with PARA0 as its data words.
    std::uint16_t para0[16] = {};
    params::PackFrame(W().sensor.params(), 0, para0);
    const auto requests = FramesWithCommand(frame::CMD_RECORD);
    EXPECT_EQ(requests.size(), 100u);
    for (const Bytes& r : requests) {
        EXPECT_EQ(frame::WordAt(r.data(), 2), 0);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(frame::WordAt(r.data(), 3 + i), para0[i]);
    }
    // The displays show the last sample.
    const std::string last = SampleLines().back();
    EXPECT_EQ(last.substr(0, last.find('\t')), std::to_string(Display(MainForm().measuredValueDisplay)));
}

// Sample count 0: the first pass takes a sample only when its slot is due at once.
// STOP during the wait between two samples ends the recording within a tenth of a second, however long the
// increment: pressed right after a sample, with 2 s to the next.
TEST_F(Recorder, StopDuringTheWaitBetweenSamplesEndsTheRecordingAtOnce) {
    StartRecorderTool();
    Plan(2.0, 100);
    sim_->markLog();
    double stoppedAt = -1.0;
    double endedAt = -1.0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stoppedAt < 0.0 && !FramesWithCommand(frame::CMD_RECORD).empty() && Counter() >= 1) {
            stoppedAt = tk::Timer();
            QTest::mouseClick(RecorderForm().stopButton, Qt::LeftButton);
        } else if (stoppedAt >= 0.0 && endedAt < 0.0 && !W().recorder.recording) {
            endedAt = tk::Timer();
        }
    });
    watch.start(5);
    Record(-1.0, {}, false);
    if (endedAt < 0.0)
        endedAt = tk::Timer();
    ASSERT_GE(stoppedAt, 0.0) << "a sample came";
    // A wait that looked at STOP once a second would end about a second after it.
    EXPECT_LT(endedAt - stoppedAt, 0.6) << "seconds from STOP to the recording's end";
}

TEST_F(Recorder, SendWritesItsTwoFramesWithNoSampleRequestBetweenThem) {
    StartRecorderTool();
    Plan(0.0, 1000); // a request whenever the line is free
    Record(0.2, SendThenStop(), false);
    ExpectBothWriteFramesTogether();
}

TEST_F(Recorder, SampleCountZeroTakesOneSampleOnlyAtZeroIncrement) {
    StartRecorderTool({"--no-line-time"});
    const struct {
        double increment;
        std::size_t samples;
    } cases[] = {{0.0, 1}, {0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.increment);
        Plan(c.increment, 0);
        Record();
        EXPECT_EQ(Status(), "Data-Recorder completed successfully!");
        EXPECT_EQ(SampleLines().size(), c.samples);
        EXPECT_EQ(FileLines().size(), 7 + c.samples);
        EXPECT_EQ(Counter(), static_cast<int>(c.samples));
    }
    ASSERT_EQ(W().popups.shown().size(), 1u) << "the second start asked before overwriting the first file";
    EXPECT_EQ(W().popups.shown()[0].title, "ATTENTION !");
    EXPECT_EQ(W().popups.shown()[0].text, "File already exist - overwrite ?");
}

// Whatever ends a recording leaves RUN, VIDEO and TEACH as the connection allows: dimmed for a sensor the
// tool refused (firmware 309), enabled for one it accepted.
class RecorderEnds : public Recorder, public testing::WithParamInterface<int> {};

TEST_P(RecorderEnds, LeaveTheSensorControlsAsTheConnectionAllows) {
    const int firmware = GetParam();
    StartRecorderTool({"--no-line-time", "--firmware-version", std::to_string(firmware)});
    const bool refused = firmware == 309;
    const auto expectSensorControls = [refused](const char* after) {
        EXPECT_EQ(Dimmed(MainForm().runButton), refused) << after;
        EXPECT_EQ(Dimmed(MainForm().videoButton), refused) << after;
        EXPECT_EQ(Dimmed(SignalForm().teachButton), refused) << after;
    };
    expectSensorControls("start-up");
    Plan(0.0, 1);
    Record();
    EXPECT_EQ(Status(), "Data-Recorder completed successfully!");
    expectSensorControls("a completed recording");
    QTest::mouseClick(RecorderForm().stopButton, Qt::LeftButton);
    expectSensorControls("the recorder's STOP");
}

INSTANTIATE_TEST_SUITE_P(Firmware, RecorderEnds, testing::Values(309, 315));

// A sensor that stays silent ends the recording as a time-out; the file holds exactly the header.
TEST_F(Recorder, SilentSensorEndsWithTheTimeoutOutcome) {
    replyTimeout_ = kShortTimeout;
    StartRecorderTool();
    ASSERT_TRUE(sim_->control("silent 1"));
    Plan(0.0, 10);
    Record();
    EXPECT_EQ(Status(), "Data-Recorder error - rs232 timeout!");
    EXPECT_EQ(Box(), "DATA-REC. ERROR - TIMEOUT!");
    ExpectBox(0xFF0000, 0xFFFFFF, true);
    EXPECT_EQ(W().recorder.outcome, OUTCOME_TIMEOUT);
    EXPECT_TRUE(W().sensor.liveModeStopped()) << "no live mode runs";
    const std::string text = ReadAll(FilePath());
    EXPECT_EQ(FileLines().size(), 7u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(Counter(), 0);
    EXPECT_TRUE(RecordingButtonsEnabled());
}

// STOP ends the recording as stopped; its dummy frame reaches the sensor (the end flushes only the input),
// and every counted sample is in the file.
TEST_F(Recorder, StopButtonEndsAsStoppedAndItsDummyFrameReachesTheSensor) {
    StartRecorderTool(); // 19200 baud with line time: replies take their time on the wire
    Plan(0.0, 30000);
    sim_->markLog();
    std::string statusWhileRecording;
    std::string boxWhileRecording;
    int counterWhileRecording = 0;
    SetStatusText(W(), ""); // the start-up's own dummy frame said the same
    Record(0.6, [&] {
        statusWhileRecording = Status();
        boxWhileRecording = Box();
        counterWhileRecording = Counter();
        QTest::mousePress(RecorderForm().stopButton, Qt::LeftButton);
        QTest::mouseRelease(RecorderForm().stopButton, Qt::LeftButton);
    });
    ASSERT_GT(counterWhileRecording, 0);
    EXPECT_EQ(statusWhileRecording,
              "Data-Recorder active!   Sample: " + std::to_string(counterWhileRecording));
    EXPECT_TRUE(boxWhileRecording == "DATA-RECORDER: RS-232-BUSY ..." ||
                boxWhileRecording == "APPEND TO DATA-FILE...")
        << boxWhileRecording;
    // The press's text was shown once its dummy frame was written (it waits for the reply to the request on
    // its way); the outcome came after it.
    EXPECT_EQ(StatusText(W()), "Writing RS-232 dummy byte ok!");
    EXPECT_EQ(Status(), "Data-Recorder stopped!");
    EXPECT_EQ(Box(), "DATA-RECORDER STOPPED!");
    ExpectBox(0xFF0000, 0xFFFFFF, true);
    EXPECT_EQ(W().recorder.outcome, OUTCOME_STOPPED);
    EXPECT_TRUE(W().sensor.liveModeStopped()) << "no live mode runs";
    EXPECT_TRUE(RecordingButtonsEnabled());

    ASSERT_TRUE(PumpUntil([&] { return !FramesWithCommand(frame::CMD_DUMMY).empty(); }, 2.0))
        << "the dummy frame never reached the sensor";
    const auto frames = sim_->receivedFrames();
    EXPECT_EQ(Command(frames.back()), frame::CMD_DUMMY) << "no request after the stop";
    const auto samples = SampleLines();
    EXPECT_GT(samples.size(), 3u);
    EXPECT_EQ(static_cast<int>(samples.size()), Counter());
    EXPECT_EQ(samples, RecordLinesSent()) << "every answered request, the one on its way at STOP too";
}

// STOP pressed just after a record reply was decoded, before the recording took it: the stop's dummy frame
// clears FrameWords, yet the line written is that reply, not a line of zeros.
TEST_F(Recorder, StopRightAfterAReplyWritesThatReplyNotAClearedOne) {
    StartRecorderTool({"--no-line-time"});
    Plan(0.0, 30000);
    ASSERT_NE(serial::OpenLink(), nullptr);
    sim_->markLog();
    int replies = 0;
    // The link's framing shows each frame it takes before the recording gets it.
    serial::OpenLink()->setFrameObserver([&](const std::uint8_t* bytes, int count) {
        std::uint8_t reply[frame::kFrameBytes];
        std::uint16_t words[frame::kFrameWords];
        if (frame::TakeReplyFrame(bytes, static_cast<std::size_t>(count), reply, words) !=
            frame::REPLY_RECORD)
            return;
        if (++replies == 5) {
            QTest::mousePress(RecorderForm().stopButton, Qt::LeftButton);
            QTest::mouseRelease(RecorderForm().stopButton, Qt::LeftButton);
        }
    });
    Record();
    serial::OpenLink()->setFrameObserver({});
    EXPECT_EQ(Status(), "Data-Recorder stopped!");
    const auto samples = SampleLines();
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(Counter(), 5);
    const auto sent = RecordLinesSent();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(samples, std::vector<std::string>(sent.begin(), sent.begin() + 5));
}

// RS-232-Mode 1: the sensor sends a record frame on each trigger edge; the tool only collects them, one per
// 0.1 s slot at most.
TEST_F(Recorder, TriggeredModeCollectsUnsolicitedFrames) {
    StartRecorderTool({"--no-line-time", "--param", "ram:1:2=1"});
    ASSERT_EQ(tk::GetCtrlU16(RecorderForm().transferModeSelector), 1);
    // The edges begin once the tool is up: a frame sent in the middle of its identification is no sample.
    ASSERT_TRUE(sim_->control("trigger-ms 40"));
    Plan(2.0, 50);
    sim_->markLog();
    std::string boxWhileRecording;
    RecordUntil([] { return Counter() >= 3; }, [&] { boxWhileRecording = Box(); });

    EXPECT_EQ(Status(), "Data-Recorder stopped!");
    EXPECT_TRUE(boxWhileRecording == "WAITING FOR EXT.-TRIGGER ..." ||
                boxWhileRecording == "APPEND TO DATA-FILE...")
        << boxWhileRecording;
    EXPECT_TRUE(FramesWithCommand(frame::CMD_RECORD).empty()) << "nothing is requested in this mode";
    const auto lines = FileLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], "Time-Increment[s]:\t0");
    EXPECT_EQ(lines[3], "Number of Samples:\t32000");
    const auto samples = SampleLines();
    EXPECT_GE(samples.size(), 3u);
    EXPECT_EQ(static_cast<int>(samples.size()), Counter());
    const auto sent = RecordLinesSent();
    EXPECT_LT(samples.size(), sent.size()) << "frames faster than the slots: only the last of each slot";
    const std::set<std::string> sentSet(sent.begin(), sent.end());
    for (const std::string& s : samples)
        EXPECT_TRUE(sentSet.count(s)) << s;
}

// Until its first sample a recording does not show the last recording's outcome: a triggered one says that
// it waits for the trigger, a static one before its first slot shows nothing.
TEST_F(Recorder, StatusLineBeforeTheFirstSampleShowsNoFormerOutcome) {
    StartRecorderTool({"--no-line-time"});
    const struct {
        std::uint16_t mode;
        double increment;
        const char* status;
    } cases[] = {{1, 0.0, "WAITING FOR EXT.-TRIGGER ..."}, {0, 5.0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ShowInControl(RecorderForm().transferModeSelector, 0);
        Plan(0.0, 1);
        Record();
        ASSERT_EQ(Status(), "Data-Recorder completed successfully!");
        ShowInControl(RecorderForm().transferModeSelector, c.mode); // the simulator sends no trigger frames
        Plan(c.increment, 10);
        std::string status;
        Record(0.3, [&] { status = Status(); });
        EXPECT_EQ(Counter(), 0);
        EXPECT_EQ(status, c.status);
    }
}

// The 3-byte modes: nothing is requested, the recording runs until it is stopped; mode 2 says that it
// cannot record, mode 3 leaves the box as it was. The header keeps the controls' values.
TEST_F(Recorder, ThreeByteModesRequestNothingAndRunUntilStopped) {
    StartRecorderTool({"--no-line-time"});
    // The simulated model's profile keeps the three entries of older firmware; newer profiles add this one.
    tk::ReplaceListItem(RecorderForm().transferModeSelector, 3, "CONTINUOUS (3-BYTE)", 3);
    Plan(2.0, 50);
    const struct {
        std::uint16_t mode;
        const char* boxWhileRecording;
        const char* columns;
    } cases[] = {{2, "DATA-RECORDING NOT POSSIBLE!", "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES"},
                 {3, "DATA-RECORDER STOPPED!", "M-VAL[\xB5m]\tM-VALUE\tEDGES"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ShowInControl(RecorderForm().transferModeSelector, c.mode);
        ASSERT_EQ(tk::GetCtrlU16(RecorderForm().transferModeSelector), c.mode);
        sim_->markLog();
        std::string box;
        Record(0.4, [&] { box = Box(); });
        EXPECT_EQ(box, c.boxWhileRecording);
        EXPECT_EQ(Status(), "Data-Recorder stopped!");
        EXPECT_TRUE(FramesWithCommand(frame::CMD_RECORD).empty());
        const auto lines = FileLines();
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[2], "Time-Increment[s]:\t2");
        EXPECT_EQ(lines[3], "Number of Samples:\t50");
        EXPECT_EQ(lines[6], c.columns);
    }
}

// A reply to CMD_RECORD that is a generic or a run reply records nothing; the next slot asks again.
TEST_F(Recorder, GenericOrRunReplyInStaticModeRecordsNothing) {
    StartRecorderTool({"--no-line-time"});
    Plan(0.1, 5);
    for (const char* code : {"2", "8"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(sim_->control(std::string("record-code ") + code));
        sim_->markLog();
        // A fourth request means the third reply has been handled.
        RecordUntil([this] { return FramesWithCommand(frame::CMD_RECORD).size() >= 4; });
        EXPECT_EQ(Status(), "Data-Recorder stopped!");
        EXPECT_EQ(FileLines().size(), 7u);
        EXPECT_EQ(Counter(), 0);
        EXPECT_GE(FramesWithCommand(frame::CMD_RECORD).size(), 3u) << "the loop went on at the next slots";
    }
}

// A file that cannot be made, or an old one that cannot be deleted, refuses the recording before anything
// is dimmed or requested, with a red box and the reason on the status line.
TEST_F(Recorder, UnwritableFolderRefusesTheRecording) {
    StartRecorderTool({"--no-line-time"});
    const std::string folder = ProgramDir() + "/locked";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string existing = folder + "/OLD.DAT";
    { std::ofstream(existing) << "old"; }
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    WithoutDacOverride asUser;
    const int probe = ::open((folder + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (probe >= 0)
        ::close(probe);
    ASSERT_LT(probe, 0) << "the folder must not be writable for this test";
    const struct {
        std::string path;
        std::string status;
    } cases[] = {
        {folder + "/RECORD.DAT", "Data-Recorder error - file not created: Permission denied"},
        {existing, "Data-Recorder error - old file not deleted: Permission denied"},
    };
    Plan(0.0, 10);
    sim_->markLog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        W().shell.recorderFilePath = c.path;
        tk::SetCtrlString(RecorderForm().statusBox, "DATA-RECORDER");
        QTest::mouseClick(RecorderForm().startButton, Qt::LeftButton);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Box(), "DATA-REC. ERROR - FILE!");
        ExpectBox(0xFF0000, 0xFFFFFF, true);
        EXPECT_TRUE(RecordingButtonsEnabled());
        EXPECT_EQ(Counter(), 0);
    }
    EXPECT_EQ(ReadAll(existing), "old");
    EXPECT_TRUE(sim_->receivedFrames().empty());
    ::chmod(folder.c_str(), 0755);
}

// A full disk (here a file-size limit) ends the recording at the failed write: the file ends at its last
// whole line, the counter shows exactly the lines in it, and nothing says "completed".
TEST_F(Recorder, FullDiskEndsWithAWriteErrorAndKeepsWholeLines) {
    StartRecorderTool({"--no-line-time"});
    Plan(0.0, 100);
    const std::size_t headerBytes = 200; // the header is shorter; each sample line is longer than 10 bytes
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{headerBytes + 105, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    Record();
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(Status(), "Data-Recorder error - file write failed: File too large");
    EXPECT_EQ(Box(), "DATA-REC. ERROR - WRITE!");
    ExpectBox(0xFF0000, 0xFFFFFF, true);
    EXPECT_TRUE(RecordingButtonsEnabled());
    const std::string text = ReadAll(FilePath());
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the file ends at a whole line";
    const auto samples = SampleLines();
    EXPECT_GT(samples.size(), 0u);
    EXPECT_LT(samples.size(), 100u);
    EXPECT_EQ(static_cast<int>(samples.size()), Counter()) << "nothing is counted that is not in the file";
    const auto sent = RecordLinesSent();
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), sent.begin()));
}

// The device goes away during a recording: the recording ends, and every counted sample is in the file.
TEST_F(Recorder, LostPortEndsTheRecordingWithEveryCountedSampleInTheFile) {
    StartRecorderTool();
    Plan(0.0, 30000);
    Record(
        0.5, [&] { sim_->stop(); }, false);
    EXPECT_TRUE(W().sensor.liveModeStopped());
    EXPECT_NE(Status(), "Data-Recorder completed successfully!");
    // The recorder's own controls are back; what needs the sensor stays dimmed until it is connected again.
    for (QWidget* control :
         {static_cast<QWidget*>(RecorderForm().startButton), static_cast<QWidget*>(RecorderForm().fileButton),
          static_cast<QWidget*>(RecorderForm().transferModeSelector)})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(Dimmed(MainForm().runButton));
    EXPECT_TRUE(Dimmed(SignalForm().teachButton));
    const std::string text = ReadAll(FilePath());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_GT(SampleLines().size(), 2u);
    EXPECT_EQ(static_cast<int>(SampleLines().size()), Counter());
    // A START now says that no sensor is connected and leaves the recorded file as it is.
    QTest::mouseClick(RecorderForm().startButton, Qt::LeftButton);
    EXPECT_EQ(Status(), kNoSensorText);
    EXPECT_EQ(ReadAll(FilePath()), text);
}

// Inside a video block read no frame would be seen: START then refuses instead of timing out.
TEST_F(Recorder, NoRecordingStartsInsideAVideoBlockRead) {
    StartRecorderTool();
    ASSERT_TRUE(sim_->control("late-ms 40")); // after the start-up
    Plan(0.0, 10);
    bool clickedInsideBlockRead = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!clickedInsideBlockRead && serial::CurrentLink()->readingRaw()) {
            clickedInsideBlockRead = true;
            QTest::mouseClick(RecorderForm().startButton, Qt::LeftButton);
        }
    });
    watch.start(2);
    Video(0.6);
    watch.stop();
    ASSERT_TRUE(clickedInsideBlockRead);
    EXPECT_FALSE(recorder::FileExists(FilePath()));
    EXPECT_TRUE(FramesWithCommand(frame::CMD_RECORD).empty());
    EXPECT_FALSE(W().recorder.recording);
}

// The file button: the ".dat" type forced, "No" keeps the former path, "Yes" takes the path and leaves the
// old file for the recording to replace.
TEST_F(Recorder, FileSelectionKeepsTheBoxOnTheFileToBeWritten) {
    StartRecorderTool({"--no-line-time"});
    const std::string former = FilePath();
    const std::string chosen = ProgramDir() + "/run1";
    { std::ofstream(chosen + ".dat") << "old"; }
    chosenFile_ = chosen;
    popupAnswer_ = 0;
    QTest::mouseClick(RecorderForm().fileButton, Qt::LeftButton);
    ASSERT_EQ(W().popups.shown().size(), 2u);
    EXPECT_EQ(W().popups.shown()[0].title, "KORVA-Series Recorder-File:");
    EXPECT_EQ(W().popups.shown()[0].text, "RECORD.DAT");
    EXPECT_EQ(W().popups.shown()[0].filter, "*.dat");
    EXPECT_EQ(W().popups.shown()[1].title, "ATTENTION!");
    EXPECT_EQ(W().popups.shown()[1].text, "Output-File already exist! - Overwrite ?");
    EXPECT_EQ(FilePath(), former) << "No keeps the former path";
    EXPECT_EQ(tk::GetCtrlString(RecorderForm().fileNameBox), former);
    EXPECT_EQ(ReadAll(chosen + ".dat"), "old");

    popupAnswer_ = 1;
    QTest::mouseClick(RecorderForm().fileButton, Qt::LeftButton);
    EXPECT_EQ(FilePath(), chosen + ".dat");
    EXPECT_EQ(tk::GetCtrlString(RecorderForm().fileNameBox), chosen + ".dat");
    EXPECT_EQ(tk::GetCtrlTooltip(RecorderForm().fileNameBox), chosen + ".dat")
        << "the whole path, however long";
    EXPECT_EQ(ReadAll(chosen + ".dat"), "old") << "Yes deletes nothing before a recording starts";

    Plan(0.0, 2);
    Record();
    EXPECT_EQ(FileLines().size(), 9u) << "the recording replaces the old file: header and samples only";
    EXPECT_EQ(SampleLines().size(), 2u) << "the recording writes the file the box names";
    EXPECT_EQ(W().popups.shown().size(), 4u) << "no second overwrite question at START: Yes was given";
    Record();
    ASSERT_EQ(W().popups.shown().size(), 5u) << "the next start asks again: the file is the last recording";
    EXPECT_EQ(W().popups.shown()[4].text, "File already exist - overwrite ?");

    chosenFile_.clear(); // cancel
    QTest::mouseClick(RecorderForm().fileButton, Qt::LeftButton);
    EXPECT_EQ(FilePath(), chosen + ".dat");
}

// Yes to the overwrite question of an existing file, then another choice or no START: the old data stays.
TEST_F(Recorder, OldFileChosenWithYesStaysUntilARecordingStartsIntoIt) {
    StartRecorderTool({"--no-line-time"});
    const std::string old = ProgramDir() + "/old.dat";
    const std::string other = ProgramDir() + "/other.dat";
    { std::ofstream(old) << "old"; }
    popupAnswer_ = 1;
    chosenFile_ = old;
    QTest::mouseClick(RecorderForm().fileButton, Qt::LeftButton);
    ASSERT_EQ(FilePath(), old);
    chosenFile_ = other;
    QTest::mouseClick(RecorderForm().fileButton, Qt::LeftButton);
    ASSERT_EQ(FilePath(), other);
    Plan(0.0, 1);
    Record();
    EXPECT_EQ(SampleLines().size(), 1u);
    EXPECT_EQ(ReadAll(old), "old") << "the file chosen first and then left keeps its data";
}

// The duration previews, and the service code of the increment control (default 6385, or the settings'
// [SERVICE] value, which survives the rewrite of the settings file).
TEST_F(Recorder, DurationPreviewAndServiceCode) {
    StartRecorderTool({"--no-line-time"}, "[SERVICE]\r\nService Code = 4242\r\n");
    auto* increment = qobject_cast<QDoubleSpinBox*>(RecorderForm().incrementInput);
    auto* samples = qobject_cast<QSpinBox*>(RecorderForm().sampleCountInput);
    ASSERT_TRUE(increment && samples);
    const auto duration = [] {
        return std::vector<int>{
            tk::GetCtrlInt(RecorderForm().durationDays), tk::GetCtrlInt(RecorderForm().durationHours),
            tk::GetCtrlInt(RecorderForm().durationMinutes), tk::GetCtrlInt(RecorderForm().durationSeconds)};
    };
    samples->setValue(3);
    increment->setValue(2.5);
    EXPECT_EQ(duration(), (std::vector<int>{0, 0, 0, 7}));
    samples->setValue(30000);
    EXPECT_EQ(duration(), (std::vector<int>{0, 20, 50, 0}));
    samples->setValue(40000); // no preview at 32000 and above
    EXPECT_EQ(duration(), (std::vector<int>{0, 20, 50, 0}));
    increment->setValue(4000.0); // nor at 3600 s and above
    EXPECT_EQ(duration(), (std::vector<int>{0, 20, 50, 0}));
    samples->setValue(1);
    increment->setValue(3599.0);
    EXPECT_EQ(duration(), (std::vector<int>{0, 0, 59, 59}));

    increment->setValue(6385.0);
    EXPECT_FALSE(tk::IsCtrlVisible(CalibrationForm().objectiveChangeButton))
        << "the default code is replaced by the setting";
    increment->setValue(4242.0);
    EXPECT_TRUE(tk::IsCtrlVisible(CalibrationForm().objectiveChangeButton));
    EXPECT_FALSE(Dimmed(CalibrationForm().objectiveChangeButton));
    EXPECT_FALSE(Dimmed(CalibrationForm().slopeInput));

    Await(SaveSettings(W(), SettingsPath()));
    EXPECT_NE(ReadAll(SettingsPath()).find("[SERVICE]\r\nService Code = 4242\r\n"), std::string::npos);
}

TEST_F(Recorder, ServiceCodeDefaultRevealsTheObjectiveButton) {
    StartRecorderTool({"--no-line-time"});
    EXPECT_EQ(W().recorder.serviceCode, 6385);
    EXPECT_FALSE(tk::IsCtrlVisible(CalibrationForm().objectiveChangeButton));
    qobject_cast<QDoubleSpinBox*>(RecorderForm().incrementInput)->setValue(6385.0);
    EXPECT_TRUE(tk::IsCtrlVisible(CalibrationForm().objectiveChangeButton));
}

} // namespace
