// A sensor that goes away (the simulator killed, as a pulled USB adapter ends its device) in every state of
// the tool, and a line that brings noise. The tool reports the loss once, closes the port, ends what runs,
// stays idle, and connects again when the sensor is back on the same path.
#include "live_mode_fixture.h"

#include "app/sensor_connection.h"
#include "display/measurement_state.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "params/param_state.h"

#include <sys/resource.h>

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

// Runs `body`, with `kill` called from the event loop `after` seconds into it.
void WithKillAfter(double after, const std::function<void()>& kill, const std::function<void()>& body) {
    QTimer::singleShot(static_cast<int>(after * 1000), kill);
    body();
}

const LostCase kLostCases[] = {
    {"Idle", nullptr, 0.0, [](const std::function<void()>& kill) { kill(); }},
    {"Identification", "late-ms 150", 0.25,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.25, kill, [] { IdentifySensor(gLink.portNumber); });
     }},
    {"ParameterTransfer", "late-ms 150", 0.1,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.1, kill, [] {
             QTest::mouseClick(tk::CtrlWidget(gShell.mainPanel, MAINPANEL_BTNGet), Qt::LeftButton);
         });
     }},
    {"RunMode", nullptr, 0.5,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.5, kill, [] {
             QTest::mouseClick(tk::CtrlWidget(gShell.mainPanel, MAINPANEL_BTNRun), Qt::LeftButton);
         });
     }},
    {"VideoMode", nullptr, 0.5,
     [](const std::function<void()>& kill) {
         WithKillAfter(0.5, kill, [] {
             QTest::mouseClick(tk::CtrlWidget(gShell.mainPanel, MAINPANEL_BTNVideo), Qt::LeftButton);
         });
     }},
};

class LostDevice : public LiveModeFixture, public testing::WithParamInterface<LostCase> {};

TEST_P(LostDevice, IsReportedOnceEndsEverythingAndConnectsAgainWhenBack) {
    const LostCase& c = GetParam();
    StartTool();
    ASSERT_TRUE(serial::IsOpen(gLink.portNumber));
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
    const double ended = tk::Timer();
    ASSERT_GE(killedAt, 0.0) << "the sensor went away while the operation ran";
    EXPECT_LT(ended - killedAt, 1.5) << "the operation ended soon after the loss";

    ASSERT_TRUE(PumpUntil([] { return !serial::IsOpen(gLink.portNumber); }, 1.5)) << "the port is closed";
    EXPECT_NE(gLink.stopRequest, 0);

    // Idle afterwards: no spinning on a dead device, and the loss is the one text shown from now on.
    const double cpu0 = CpuSeconds();
    Pump(1.0);
    EXPECT_LT(CpuSeconds() - cpu0, 0.5) << "no busy loop on the lost device";
    EXPECT_EQ(Status(), kLostText);
    const std::vector<std::string> after(status.texts.begin() + static_cast<long>(textsBeforeKill),
                                         status.texts.end());
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string(kLostText)), 1)
        << "reported once, not as a burst";
    ASSERT_FALSE(after.empty()) << testing::PrintToString(status.texts);
    EXPECT_EQ(after.back(), kLostText) << "nothing replaced it";
    // A user's press on RUN now finds no line and ends at once.
    EXPECT_EQ(SendDummyFrame(gLink.portNumber), 0);

    // The sensor comes back on the same path: TRY TO CONNECT finds it without a restart of the tool.
    ASSERT_TRUE(sim_->restart()) << sim_->error();
    tk::CallCtrlCallback(gShell.connectPanel, CONNECTPANEL_CBTNTryToConnect, tk::EVENT_COMMIT);
    EXPECT_TRUE(serial::IsOpen(gLink.portNumber));
    EXPECT_FALSE(tk::IsCtrlDimmed(gShell.connectPanel, CONNECTPANEL_CBTNAcceptComSetting))
        << "identified: " << Status();
    EXPECT_EQ(CheckLine(), frame::REPLY_RUN);
    Run(0.4);
    EXPECT_GT(FramesWithCommand(frame::CMD_RUN).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(States, LostDevice, testing::ValuesIn(kLostCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Noise on the line. The receive handler takes the first 36 bytes that wait as the frame; run mode shows a
// frame only when its reply code is a run reply's. Whatever the noise, no other value reaches the displays,
// and once the noise stops the next exchange succeeds.
struct NoiseCase {
    const char* name;
    std::vector<std::string> simArgs;
    bool runModeHolds; // the noise leaves whole run frames in front: run mode goes on
};
void PrintTo(const NoiseCase& c, std::ostream* os) {
    *os << c.name;
}

class NoisyLine : public LiveModeFixture, public testing::WithParamInterface<NoiseCase> {};

TEST_P(NoisyLine, ShowsNoValueTheFramingRulesDoNotGiveAndRecovers) {
    const NoiseCase& c = GetParam();
    StartTool();
    std::vector<std::string> args = c.simArgs;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2)
        ASSERT_TRUE(sim_->control(args[i].substr(2) + " " + args[i + 1]));
    sim_->markLog();
    std::vector<int> shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { shown.push_back(Display(MAINPANEL_MeasValueDisplay)); });
    const int before = Display(MAINPANEL_MeasValueDisplay);
    sampler.start(5);
    Run(1.0);
    sampler.stop();

    // The values a run frame can give: the measured value of every answer whose first 36 bytes carry the
    // run reply code.
    std::set<int> allowed = {before};
    int runFrames = 0;
    for (const auto& answer : sim_->sentAnswers()) {
        if (answer.size() >= 36 && frame::WordAt(answer.data(), 1) == frame::CMD_RUN) {
            allowed.insert(frame::WordAt(answer.data(), 4));
            ++runFrames;
        }
    }
    for (int v : shown)
        EXPECT_TRUE(allowed.count(v)) << "value " << v << " does not come from a run frame";
    if (c.runModeHolds) {
        EXPECT_GT(runFrames, 10);
        EXPECT_GT(FramesWithCommand(frame::CMD_RUN).size(), 10u) << "run mode went on";
    }

    // The noise stops: the first exchange after it succeeds, and a parameter read gives the sensor's set.
    ASSERT_TRUE(sim_->control("garbage 0"));
    ASSERT_TRUE(sim_->control("answer-bytes 0"));
    ASSERT_TRUE(sim_->control("late-ms 0"));
    Pump(0.3); // late answers of the noise phase arrive and are dropped
    EXPECT_EQ(CheckLine(), frame::REPLY_RUN);
    gParams.set.para0.power = 1;
    gParams.set.para0.evalBegin = 999;
    QTest::mouseClick(Widget(MAINPANEL_BTNGet), Qt::LeftButton);
    EXPECT_EQ(Status(), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(gParams.set.para0.power, 500) << "the sensor's RAM value";
    EXPECT_EQ(gParams.set.para0.evalBegin, 1);
}

const NoiseCase kNoiseCases[] = {
    // Bytes in front of every answer shift the frame: the tool's 36 bytes hold noise and part of a frame.
    {"BytesBeforeEveryFrame", {"--garbage", "7"}, false},
    {"ManyBytesBeforeEveryFrame", {"--garbage", "80"}, false},
    // 40-byte answers: the first 36 are the frame, the rest is dropped.
    {"FortyByteFrames", {"--answer-bytes", "40"}, true},
    // Answers later than the time-out: run mode ends; the late answer must not be taken later.
    {"LateReplies", {"--late-ms", "1600"}, false},
};

INSTANTIATE_TEST_SUITE_P(Noise, NoisyLine, testing::ValuesIn(kNoiseCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
