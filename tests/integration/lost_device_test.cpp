// A sensor that goes away (the simulator killed, as a pulled USB adapter ends its device) in every state of
// the tool, and a line that brings noise. The tool reports the loss once, closes the port, ends what runs,
// stays idle, and connects again when the sensor is back on the same path.
#include "live_mode_fixture.h"

#include "core/parameter_set.h"
#include "gui/shell/sensor_connection.h"
#include "gui/window/param_state.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"

#include <sys/resource.h>

#include <functional>
#include <set>

namespace {

constexpr const char* kLostText = "Unknown I/0 error";

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct LostCase {
    const char* name;
    const char* simControl; // slows the sensor so that the kill lands inside the operation, or nullptr
    double killAfter;       // seconds after the operation started
    std::function<void(const std::function<void()>& kill)> operation; // returns when the operation ended
};
void PrintTo(const LostCase& c, std::ostream* os) {
    *os << c.name;
}

QCoro::Task<> IdentifyOnce() {
    co_await IdentifySensor(W());
}

// Runs `body`, with `kill` called from the event loop `after` seconds into it.
void WithKillAfter(double after, const std::function<void()>& kill, const std::function<void()>& body) {
    QTimer::singleShot(static_cast<int>(after * 1000), ToolFixture::TestScope(), kill);
    body();
}

const LostCase kLostCases[] = {
    {"Idle", nullptr, 0.0, [](const std::function<void()>& kill) { kill(); }},
    {"Identification", "late-ms 150", 0.25,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.25, kill, [] { StartOperation(W(), IdentifyOnce()); });
     }},
    {"ParameterTransfer", "late-ms 150", 0.1,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.1, kill, [] { ToolFixture::ClickAndWait(MainForm().getButton); });
     }},
    {"RunMode", nullptr, 0.2,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.2, kill, [] { ToolFixture::ClickAndWait(MainForm().runButton); });
     }},
    {"VideoMode", nullptr, 0.2,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.2, kill, [] {
             // Video mode runs as an operation of the window: the click returns at once.
             QTest::mouseClick(MainForm().videoButton, Qt::LeftButton);
             EXPECT_TRUE(QTest::qWaitFor([] { return W().operationsRunning == 0; }, 10000));
         });
     }},
};

class LostDevice : public LiveModeFixture, public testing::WithParamInterface<LostCase> {};

TEST_P(LostDevice, IsReportedOnceEndsEverythingAndConnectsAgainWhenBack) {
    const LostCase& c = GetParam();
    StartTool();
    ASSERT_TRUE(serial::IsOpen(W().sensor.portNumber()));
    if (c.simControl) {
        ASSERT_TRUE(sim_->control(c.simControl));
    }
    StatusSampler status;
    double killedAt = -1.0;
    std::size_t textsBeforeKill = 0;
    const auto kill = [&] {
        textsBeforeKill = status.texts.size();
        sim_->kill();
        killedAt = tk::Timer();
    };
    c.operation(kill);
    ASSERT_TRUE(WaitForOperations());
    const double ended = tk::Timer();
    ASSERT_GE(killedAt, 0.0) << "the sensor went away while the operation ran";
    EXPECT_LT(ended - killedAt, 1.5) << "the operation ended soon after the loss";

    ASSERT_TRUE(PumpUntil([] { return !serial::IsOpen(W().sensor.portNumber()); }, 1.5))
        << "the port is closed";
    EXPECT_TRUE(W().sensor.liveModeStopped());

    // Idle afterwards: no spinning on a dead device (at most half of one core over the window), and the
    // loss is the one text shown from now on.
    const double cpu0 = CpuSeconds();
    Pump(0.5);
    EXPECT_LT(CpuSeconds() - cpu0, 0.25) << "no busy loop on the lost device";
    EXPECT_EQ(Status(), kLostText);
    const std::vector<std::string> after(status.texts.begin() + static_cast<long>(textsBeforeKill),
                                         status.texts.end());
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string(kLostText)), 1)
        << "reported once, not as a burst";
    ASSERT_FALSE(after.empty()) << testing::PrintToString(status.texts);
    EXPECT_EQ(after.back(), kLostText) << "nothing replaced it";
    // What needs the sensor is dimmed; SEND and GET stay for parameter files.
    for (QWidget* ctrl : {MainForm().runButton, MainForm().videoButton, MainForm().resetButton})
        EXPECT_TRUE(Dimmed(ctrl)) << ctrl->objectName().toStdString();
    EXPECT_TRUE(Dimmed(SignalForm().teachButton));
    EXPECT_FALSE(Dimmed(MainForm().getButton));
    EXPECT_FALSE(Dimmed(MainForm().sendButton));
    EXPECT_EQ(SendDummyFrame(W().sensor.portNumber()), 0);

    // The sensor comes back on the same path: TRY TO CONNECT finds it without a restart of the tool.
    ASSERT_TRUE(sim_->restart()) << sim_->error();
    ConnectionForm().tryToConnectButton->click();
    ASSERT_TRUE(WaitForOperations());
    EXPECT_TRUE(serial::IsOpen(W().sensor.portNumber()));
    EXPECT_FALSE(tk::IsCtrlDimmed(ConnectionForm().acceptButton)) << "identified: " << Status();
    EXPECT_EQ(CheckLine(), frame::REPLY_RUN);
    RunWhen([this] { return FramesWithCommand(frame::CMD_RUN).size() > 3; });
    EXPECT_GT(FramesWithCommand(frame::CMD_RUN).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(States, LostDevice, testing::ValuesIn(kLostCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// After the loss has been shown, later actions show their own outcomes: a parameter file still loads and
// says so, and GET from the sensor says that none is connected instead of waiting for a time-out.
class AfterLoss : public LiveModeFixture {
  protected:
    static void Click(QWidget* control) { ClickAndWait(control); }
};

TEST_F(AfterLoss, FileOperationsShowTheirOwnTextsAndTheSensorsMemorySaysNoneIsConnected) {
    StartTool();
    Click(MainForm().fileButton);
    chosenFile_ = ProgramDir() + "/saved.ini";
    Click(MainForm().sendButton);
    ASSERT_EQ(Status(), "Parameter saved to file!");
    Click(MainForm().ramButton);

    QTimer::singleShot(200, TestScope(), [this] { sim_->kill(); });
    QTest::mouseClick(MainForm().runButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([] { return !serial::IsOpen(W().sensor.portNumber()); }, 1.5));
    EXPECT_EQ(Status(), kLostText);

    Click(MainForm().fileButton);
    Click(MainForm().getButton);
    EXPECT_EQ(Status(), "Parameter read from file!");
    Click(MainForm().ramButton);
    sim_->markLog();
    const double start = tk::Timer();
    Click(MainForm().getButton);
    EXPECT_EQ(Status(), kNoSensorText);
    EXPECT_LT(tk::Timer() - start, 1.0) << "no wait for a time-out";
    Click(MainForm().sendButton);
    EXPECT_EQ(Status(), kNoSensorText);
}

// Noise on the line. The receive handler takes the first 36 bytes that wait as the frame; run mode shows a
// frame only when its reply code is a run reply's; a parameter read stores the first frame that carries the
// sync word or echoes the read command. Whatever the noise, no other value reaches the displays or the
// parameter set, and once the noise stops the next exchange succeeds.
struct NoiseCase {
    const char* name;
    std::vector<std::string> simArgs;
    bool runModeHolds;   // the noise leaves whole run frames in front: run mode goes on
    bool readUnderNoise; // a GET while the noise lasts (not with answers later than the time-out)
};
void PrintTo(const NoiseCase& c, std::ostream* os) {
    *os << c.name;
}

// The frames the receive handler can take from what the simulator sent. The tool empties its input before
// every request and after every frame it takes, and a piece the simulator writes at once arrives at once,
// so a frame is the 36 bytes from the start of one sent piece on, running into the next pieces when that
// one is shorter (noise that waits for the answer behind it).
std::vector<SimProcess::Bytes> FramesFromPieces(const std::vector<SimProcess::Traffic>& traffic) {
    SimProcess::Bytes line;
    std::vector<std::size_t> starts;
    for (const auto& t : traffic) {
        if (!t.sent)
            continue;
        starts.push_back(line.size());
        line.insert(line.end(), t.bytes.begin(), t.bytes.end());
    }
    std::vector<SimProcess::Bytes> frames;
    for (std::size_t at : starts)
        if (at + frame::kFrameBytes <= line.size())
            frames.emplace_back(line.begin() + static_cast<long>(at),
                                line.begin() + static_cast<long>(at + frame::kFrameBytes));
    return frames;
}

// For each request with `command`, the frame the tool took as its answer: the first of the frames from the
// pieces sent after it, up to the next request, that `accepts` (none when no frame does).
std::vector<SimProcess::Bytes> FramesAnswering(const std::vector<SimProcess::Traffic>& traffic,
                                               std::uint16_t command,
                                               const std::function<bool(const SimProcess::Bytes&)>& accepts) {
    std::vector<SimProcess::Bytes> frames;
    for (std::size_t i = 0; i < traffic.size(); ++i) {
        if (traffic[i].sent || frame::WordAt(traffic[i].bytes.data(), 1) != command)
            continue;
        std::vector<SimProcess::Traffic> after;
        for (std::size_t k = i + 1; k < traffic.size() && traffic[k].sent; ++k)
            after.push_back(traffic[k]);
        SimProcess::Bytes taken;
        for (const SimProcess::Bytes& f : FramesFromPieces(after))
            if (accepts(f)) {
                taken = f;
                break;
            }
        frames.push_back(taken);
    }
    return frames;
}

class NoisyLine : public LiveModeFixture, public testing::WithParamInterface<NoiseCase> {
  protected:
    // A frame the noise spoils ends its exchange by the time-out; the late answers stay later than it.
    NoisyLine() { replyTimeout_ = kShortTimeout; }

    // Waits until the simulator has sent the answer to the last request it took (and the noise piece after
    // it, when the noise comes between answers), then a moment for those bytes to reach the tool.
    void AwaitLastAnswer(const std::vector<std::string>& args, double timeoutSeconds) {
        std::size_t pieces = 1;
        for (std::size_t i = 0; i + 1 < args.size(); i += 2)
            if (args[i] == "--garbage-between")
                pieces = 2;
        const auto answered = [&] {
            const std::vector<SimProcess::Traffic> t = sim_->traffic();
            std::size_t sentAfter = 0;
            for (auto it = t.rbegin(); it != t.rend() && it->sent; ++it)
                ++sentAfter;
            return sentAfter >= pieces;
        };
        // Looked at every 10 ms: the answer shows in the simulator's log, not as an event of the tool.
        const double start = tk::Timer();
        while (!answered() && tk::Timer() - start < timeoutSeconds)
            Pump(0.01);
        Pump(0.02);
    }
};

TEST_P(NoisyLine, ShowsNoValueTheFramingRulesDoNotGiveAndRecovers) {
    const NoiseCase& c = GetParam();
    StartTool();
    const std::vector<std::string>& args = c.simArgs;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
        ASSERT_TRUE(sim_->control(args[i].substr(2) + " " + args[i + 1]));
    sim_->markLog();
    std::vector<int> shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { shown.push_back(Display(MainForm().measuredValueDisplay)); });
    const int before = Display(MainForm().measuredValueDisplay);
    sampler.start(5);
    // Run until more than five run requests went out, or for a second where the noise ends or slows the mode.
    const double runStart = tk::Timer();
    RunWhen([&] { return FramesWithCommand(frame::CMD_RUN).size() > 5 || tk::Timer() - runStart >= 1.0; });
    sampler.stop();
    AwaitLastAnswer(args, 1.0); // the answer to the last request arrives and is dropped

    // The values a run frame can give: the measured value of every frame the tool can have taken whose reply
    // code is the run reply's.
    std::set<int> allowed = {before};
    int runFrames = 0;
    for (const auto& f : FramesFromPieces(sim_->traffic())) {
        if (frame::WordAt(f.data(), 1) == frame::CMD_RUN) {
            allowed.insert(frame::WordAt(f.data(), 4));
            ++runFrames;
        }
    }
    for (int v : shown)
        EXPECT_TRUE(allowed.count(v)) << "value " << v << " does not come from a run frame";
    if (c.runModeHolds) {
        EXPECT_GT(runFrames, 5);
        EXPECT_GT(FramesWithCommand(frame::CMD_RUN).size(), 5u) << "run mode went on";
    }

    // A GET in the noise stores a frame only where a frame carries the sync word or echoes the read command,
    // and then exactly what that frame carries (validated once both frames came); nothing from any other
    // frame.
    if (c.readUnderNoise) {
        EditParameters([&](params::ParameterSet& s) { s.para0.power = 1; });
        EditParameters([&](params::ParameterSet& s) { s.para0.evalBegin = 999; });
        params::ParameterSet expected = W().sensor.params();
        sim_->markLog();
        ClickAndWait(MainForm().getButton);
        AwaitLastAnswer(args, 0.3); // the simulator has logged what it sent
        // A read takes the first generic reply that carries the sync word or the command's echo; the wait
        // goes on past any other frame.
        const auto readReply = [](const SimProcess::Bytes& f) {
            std::uint16_t words[frame::kFrameWords] = {};
            return frame::DecodeReply(f.data(), words) == frame::REPLY_GENERIC &&
                   frame::IsReplyTo(f.data(), frame::CMD_READ_RAM);
        };
        const std::vector<SimProcess::Bytes> taken =
            FramesAnswering(sim_->traffic(), frame::CMD_READ_RAM, readReply);
        ASSERT_EQ(taken.size(), 2u) << "a read of each frame";
        bool complete = false;
        for (std::uint16_t f = 0; f < 2; ++f) {
            const SimProcess::Bytes& t = taken[f];
            if (t.empty())
                continue;
            std::uint16_t words[frame::kDataWords];
            for (int i = 0; i < frame::kDataWords; ++i)
                words[i] = frame::WordAt(t.data(), 3 + i);
            params::UnpackFrame(expected, f, words);
            complete = f == 1;
        }
        if (complete)
            params::Validate(expected, W().sensor.profile().maxPixel);
        for (std::uint16_t f = 0; f < 2; ++f) {
            std::uint16_t got[frame::kFrameWords] = {}, want[frame::kFrameWords] = {};
            params::PackFrame(W().sensor.params(), f, got);
            params::PackFrame(expected, f, want);
            EXPECT_TRUE(std::equal(std::begin(got), std::end(got), std::begin(want)))
                << "frame " << f << " holds what the framing gives";
        }
        EXPECT_EQ(Status(), complete ? "Parameter-frame received! - Line Ok!" : "Timeout-RS-232...");
    }

    // The noise stops: the first exchange after it succeeds, and a parameter read gives the sensor's set.
    double lateSeconds = 0.0;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--late-ms")
            lateSeconds = std::stod(args[i + 1]) / 1000.0;
        ASSERT_TRUE(sim_->control(args[i].substr(2) + (args[i] == "--garbage-inside-at" ? " -1" : " 0")));
    }
    AwaitLastAnswer(args, lateSeconds + 0.3); // late answers of the noise phase arrive and are dropped
    EXPECT_EQ(CheckLine(), frame::REPLY_RUN);
    EditParameters([&](params::ParameterSet& s) { s.para0.power = 1; });
    EditParameters([&](params::ParameterSet& s) { s.para0.evalBegin = 999; });
    ClickAndWait(MainForm().getButton);
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(W().sensor.params().para0.power, 500) << "the sensor's RAM value";
    EXPECT_EQ(W().sensor.params().para0.evalBegin, 1);
}

const NoiseCase kNoiseCases[] = {
    // Bytes in front of every answer shift the frame: the tool's 36 bytes hold noise and part of a frame.
    {"BytesBeforeEveryFrame", {"--garbage", "7"}, false, true},
    {"ManyBytesBeforeEveryFrame", {"--garbage", "80"}, false, true},
    // Bytes inside every answer at a random place: the tool's 36 bytes hold a prefix of the answer and noise,
    // and the rest of the answer is dropped. Where the noise spares the reply code, the frame is taken.
    {"BytesInsideEveryFrame", {"--garbage-inside", "5"}, false, true},
    // Inside the payload only: the header still names the command, the measured value (word 4) is whole.
    {"BytesInsideThePayload", {"--garbage-inside", "4", "--garbage-inside-at", "12"}, true, true},
    // Inside the header: no frame names its command, so nothing is shown or stored.
    {"BytesInsideTheHeader", {"--garbage-inside", "3", "--garbage-inside-at", "2"}, false, true},
    // Noise after every answer, on its own: it lands while the tool sends its next request and shifts the
    // next answer; more than a frame's worth is taken as a frame while nothing is outstanding.
    {"BytesBetweenFrames", {"--garbage-between", "8"}, false, true},
    {"ManyBytesBetweenFrames", {"--garbage-between", "50"}, false, true},
    // 40-byte answers: the first 36 are the frame, the rest is dropped.
    {"FortyByteFrames", {"--answer-bytes", "40"}, true, true},
    // Answers later than the time-out: run mode ends; the late answer must not be taken later.
    {"LateReplies", {"--late-ms", "500"}, false, false},
};

INSTANTIATE_TEST_SUITE_P(Noise, NoisyLine, testing::ValuesIn(kNoiseCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
