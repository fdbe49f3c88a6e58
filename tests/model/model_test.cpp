// The model's operations on SensorLinks against simulators: identification as the window decides it, the
// parameter transfer and its read-back check, the run, video and recording loops, two sensors at once.
#include "link/link_awaiting.h"

#include "core/frame_codec.h"
#include "core/parameter_set.h"
#include "link/sensor_link.h"
#include "model/identification.h"
#include "model/live_loops.h"
#include "model/parameter_transfer.h"
#include "model/sensor.h"
#include "support/sim_process.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <optional>

#include <vector>

namespace {

using namespace std::chrono_literals;
using linktest::Await;
using model::IdentifyStage;
using model::Verdict;
using sensorlink::Memory;
using sensorlink::SensorLink;
using sensorlink::Status;
using Bytes = SimProcess::Bytes;

// Byte 3 is read with no length check, so the frame must hold at least four bytes. The traffic
// count in AStoppedLoopIsNotRevivedByTheNextStart tests the size itself before it reads the same
// byte.
std::uint8_t CommandOf(const Bytes& frame) {
    return frame[3];
}

// Two positions matter to the tests: word 2 holds the frame number in a parameter transfer, and
// PARA0 starts at word 3 in run and record requests. Word 6 of PARA0 is therefore word 9 of such a
// request.
std::uint16_t WordOf(const Bytes& frame, int word) {
    return frame::WordAt(frame.data(), static_cast<std::size_t>(word));
}

// The codes are widened to int so that they compare with the constants below and a mismatch prints
// as numbers, not as characters.
std::vector<int> Commands(const SimProcess& sim) {
    std::vector<int> out;
    for (const Bytes& f : sim.receivedFrames())
        out.push_back(CommandOf(f));
    return out;
}

struct LinkOnSim {
    explicit LinkOnSim(std::vector<std::string> args = {})
        : sim([&] {
              // The option has to be in the list before the simulator is constructed, hence the
              // lambda inside the initializer. `args` is the constructor's own copy, so the
              // caller's list stays as it was.
              args.push_back("--no-line-time");
              return args;
          }()),
          link(QString::fromStdString(sim.linkPath())) {
        // A silent simulator costs a test this long for each request that waits in vain, which
        // keeps the time-out cases short.
        link.setReplyTimeout(300ms);
    }
    // To be called once before any operation. The link is not tried when the simulator failed to
    // start, and 0 is the result of a successful open.
    bool open() { return sim.started() && link.open(19200) == 0; }
    // The order of these two members matters: the link takes its path from the running simulator,
    // and on destruction the link goes first, while its counterpart still exists.
    SimProcess sim;
    SensorLink link;
};

struct IdentifyCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char* name;
    // Options for the simulator; an empty list runs it with its defaults, which count as an
    // identified sensor.
    std::vector<std::string> args;
    Verdict verdict;
    // The commands the sensor received, in order.
    std::vector<int> commands;
};

constexpr int kDummy = frame::CMD_DUMMY;
constexpr int kEcho = frame::CMD_ECHO;
constexpr int kFirmware = frame::CMD_FIRMWARE_INFO;
constexpr int kHardware = frame::CMD_HARDWARE_INFO;
constexpr int kReadRam = frame::CMD_READ_RAM;

// The suite has the same name as the result type, so the test body must write
// model::Identification when it means the result.
class Identification : public testing::TestWithParam<IdentifyCase> {};

// Verdict and request list are checked together: an early verdict must also end the sequence
// there. A request too many, too few or repeated fails the case even when the verdict is right.
TEST_P(Identification, EndsAsTheWindowDecidesAfterTheSameFrames) {
    const IdentifyCase& c = GetParam();
    LinkOnSim s(c.args);
    ASSERT_TRUE(s.open()) << s.sim.error();
    std::vector<IdentifyStage> stages;
    model::IdentifyOptions options;
    options.onStage = [&](IdentifyStage st) { stages.push_back(st); };
    const model::Identification id = Await(model::Identify(s.link, params::ParameterSet{}, options));
    EXPECT_EQ(id.verdict, c.verdict);
    EXPECT_EQ(Commands(s.sim), c.commands);
    // One stage reported per request sent.
    EXPECT_EQ(stages.size(), c.commands.size());
}

// The two RAM reads fetch parameter frames 0 and 1. They follow the hardware reply, and a sensor
// whose version is out of range never gets them.
const std::vector<int> kFullSequence = {kDummy, kEcho, kFirmware, kHardware, kReadRam, kReadRam};

// The cases pin both edges of the accepted versions: 310 and 318 pass, 309 and 319 do not. The
// version is judged after the hardware request, so those two lists end with kHardware, whereas the
// series is judged from the firmware text and ends one request earlier. A silent sensor still
// receives the echo after the dummy frame, because the missing answer is settled there.
INSTANTIATE_TEST_SUITE_P(
    Sensors, Identification,
    testing::Values(
        IdentifyCase{"QzInRange", {}, Verdict::Identified, kFullSequence},
        IdentifyCase{
            "DuoInRange", {"--firmware-text", "KORVA-DUO-C2 FW V3.15"}, Verdict::Identified, kFullSequence},
        IdentifyCase{"OldestAccepted", {"--firmware-version", "310"}, Verdict::Identified, kFullSequence},
        IdentifyCase{"NewestAccepted", {"--firmware-version", "318"}, Verdict::Identified, kFullSequence},
        IdentifyCase{"TooOld",
                     {"--firmware-version", "309"},
                     Verdict::FirmwareTooOld,
                     {kDummy, kEcho, kFirmware, kHardware}},
        IdentifyCase{"TooNew",
                     {"--firmware-version", "319"},
                     Verdict::FirmwareTooNew,
                     {kDummy, kEcho, kFirmware, kHardware}},
        IdentifyCase{"MxSeries",
                     {"--firmware-text", "KORVA-MX-A1 FW V3.15"},
                     Verdict::OtherSeries,
                     {kDummy, kEcho, kFirmware}},
        IdentifyCase{"UnknownSeries",
                     {"--firmware-text", "ACME LINE 2"},
                     Verdict::OtherSeries,
                     {kDummy, kEcho, kFirmware}},
        IdentifyCase{"Silent", {"--silent"}, Verdict::NoAnswer, {kDummy, kEcho}},
        IdentifyCase{"EchoWithoutSync", {"--echo-sync", "none"}, Verdict::EchoWithoutSync, {kDummy, kEcho}},
        IdentifyCase{"ShortFirmwareText",
                     {"--firmware-bytes", "40"},
                     Verdict::FirmwareNotRead,
                     {kDummy, kEcho, kFirmware}},
        IdentifyCase{"InvalidHardwareReply",
                     {"--hw-code", "11"},
                     Verdict::HardwareNotRead,
                     {kDummy, kEcho, kFirmware, kHardware}}),
    [](const testing::TestParamInfo<IdentifyCase>& param) { return std::string(param.param.name); });

TEST(IdentificationResult, CarriesTheSensorsRamTheHardwareWordsAndTheProfile) {
    // A parameter option reads memory:frame:word=value. Word 6 of frame 0 is teachValue and word 0
    // of frame 1 is videoThdFix, so one value in each frame shows that both were read and decoded.
    LinkOnSim s({"--param", "ram:0:6=700", "--param", "ram:1:0=55", "--max-pixel", "2048"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    const model::Identification id = Await(model::Identify(s.link, params::ParameterSet{}));
    ASSERT_TRUE(id.parametersRead());
    EXPECT_EQ(id.ram.para0.teachValue, 700);
    EXPECT_EQ(id.ram.para1.videoThdFix, 55);
    // Both are optionals; the test has to end here when one is empty, since the next lines
    // dereference them.
    ASSERT_TRUE(id.hardware && id.profile);
    EXPECT_EQ(id.hardware->maxPixel, 2048);
    EXPECT_EQ(id.profile->maxPixel, 2048);
    EXPECT_EQ(id.firmwareText, "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(id.kind, SensorKind::Supported);
}

TEST(ParameterTransfer, WritesBothFramesAndTheReadBackMatches) {
    LinkOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    set.para0.teachValue = 612;
    set.para1.umSlope = 2560;
    // Marked after the port is open, so that the list compared at the end starts with the first
    // write.
    s.sim.markLog();
    const model::ParameterWrite written = Await(model::WriteParameters(s.link, Memory::Eeprom, set));
    EXPECT_TRUE(written.ok());
    // Reads the same memory back and compares it with `set`. Its ok() asks for more than a
    // successful read: the words must match too, as the next test shows.
    const model::Verification check = Await(model::VerifyParameters(s.link, Memory::Eeprom, set));
    EXPECT_TRUE(check.ok());
    EXPECT_EQ(check.readBack.set.para0.teachValue, 612);
    // Frame 0 then frame 1 for the write and for the read-back.
    std::vector<std::pair<int, int>> sent;
    for (const Bytes& f : s.sim.receivedFrames())
        sent.emplace_back(CommandOf(f), WordOf(f, 2));
    const std::vector<std::pair<int, int>> expected = {{frame::CMD_WRITE_EEPROM, 0},
                                                       {frame::CMD_WRITE_EEPROM, 1},
                                                       {frame::CMD_READ_EEPROM, 0},
                                                       {frame::CMD_READ_EEPROM, 1}};
    EXPECT_EQ(sent, expected);
}

TEST(ParameterTransfer, AWriteTheSensorDidNotKeepShowsInTheVerification) {
    // The simulator confirms each write and keeps nothing, so WriteParameters succeeds and the
    // comparison alone can reveal the loss.
    LinkOnSim s({"--discard-writes"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    set.para0.teachValue = 612; // frame 0, word 6
    ASSERT_TRUE(Await(model::WriteParameters(s.link, Memory::Ram, set)).ok());
    const model::Verification check = Await(model::VerifyParameters(s.link, Memory::Ram, set));
    ASSERT_TRUE(check.readBack.ok());
    // Exactly one mismatch also means that every other word of a default ParameterSet equals what
    // the simulator holds. A changed default on either side breaks this count.
    ASSERT_EQ(check.mismatches.size(), 1u);
    EXPECT_EQ(check.mismatches[0].frame, 0);
    EXPECT_EQ(check.mismatches[0].word, 6);
    EXPECT_EQ(check.mismatches[0].sent, 612);
    EXPECT_EQ(check.mismatches[0].held, 512);
    EXPECT_FALSE(check.ok());
}

TEST(RunLoop, FirstRequestCarriesTheFrameWordsThenPara0WithTheSensorsSetPoint) {
    LinkOnSim s({"--param", "ram:0:6=700"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    set.para0.power = 321;
    std::vector<std::uint64_t> cycles;
    s.sim.markLog();
    // The loop writes the sensor's set point into the caller's `set`, which must therefore outlive
    // the loop.
    const model::LoopEnd end = Await(model::RunMeasurements(s.link, set, [&](const model::RunCycle& c) {
        cycles.push_back(c.cycle);
        // The fifth call returns false, and an end asked for by the callback is reported as Done,
        // not as Stopped.
        return cycles.size() < 5;
    }));
    EXPECT_EQ(end, model::LoopEnd::Done);
    EXPECT_EQ(cycles, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
    // The sensor's set point came with every reply and went out with the next request.
    EXPECT_EQ(set.para0.teachValue, 700);
    const std::vector<Bytes> frames = s.sim.receivedFrames();
    ASSERT_GE(frames.size(), 5u);
    for (const Bytes& f : frames)
        EXPECT_EQ(CommandOf(f), frame::CMD_RUN);
    EXPECT_NE(WordOf(frames[0], 3), 321); // the link's frame words, not PARA0
    EXPECT_EQ(WordOf(frames[1], 3), 321);
    // PARA0 begins at word 3 and teachValue is its word 6. The 700 got there from the first reply,
    // since the test itself never puts it into `set`.
    EXPECT_EQ(WordOf(frames[1], 3 + 6), 700);
}

TEST(RunLoop, EndsOnStopAndOnSilence) {
    LinkOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    int seen = 0;
    // A QCoro task starts running when it is created, not when it is awaited, so everything the
    // callback captures must already exist here.
    auto loop = model::RunMeasurements(s.link, set, [&](const model::RunCycle&) {
        // The callback is a plain function and cannot await the stop, so the returned object is
        // left unused. Returning true afterwards leaves the stop as the reason for the end; false
        // would give Done.
        if (++seen == 3) [[maybe_unused]]
            auto stopping = s.link.stop(sensorlink::StopSends::Nothing);
        return true;
    });
    EXPECT_EQ(Await(std::move(loop)), model::LoopEnd::Stopped);

    ASSERT_TRUE(s.sim.control("silent 1"));
    // The same link serves again after a stop. With an empty callback nothing on the caller's side
    // ends the loop, so the missing answer has to.
    EXPECT_EQ(Await(model::RunMeasurements(s.link, set, {})), model::LoopEnd::TimedOut);
}

// A stop that comes after an answer arrived but before the loop took it must end the loop all the same, not
// be used up by the finished request while the loop asks again. The moments vary from round to round.
TEST(RunLoop, StopAtAnyMomentEndsTheLoop) {
    LinkOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    for (int round = 0; round < 40; ++round) {
        // The delay runs from 5 to 11 ms and repeats every seven rounds: round 6 stops after 11
        // ms, round 7 after 5 ms again. The timer is set before the loop starts because Await does
        // not return until the loop ends.
        QTimer::singleShot(std::chrono::milliseconds(5 + round % 7), &s.link, [&] {
            [[maybe_unused]] auto stopping = s.link.stop(sensorlink::StopSends::Nothing);
        });
        // The limit turns a swallowed stop into a failure of that round; without it the loop would
        // go on for as long as the simulator answers.
        EXPECT_EQ(Await(model::RunMeasurements(s.link, set, {}), 3000ms), model::LoopEnd::Stopped) << round;
    }
}

// The window's turns: `goOn` ends the loop once an answer is in, without handing it on and without a further
// request; another action that holds the line sequence gets it between two cycles, and no request of the
// loop goes out while it is held.
TEST(RunLoop, TurnsKeepAnotherActionsExchangesTogetherAndGoOnEndsBeforeTheNextRequest) {
    LinkOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    model::LineSequence sequence;
    std::vector<std::uint64_t> handedOn;
    std::size_t runsWhenHeld = 0;
    std::size_t runsWhenReleased = 0;
    const auto runs = [&] {
        std::size_t n = 0;
        for (const Bytes& f : s.sim.receivedFrames())
            n += CommandOf(f) == frame::CMD_RUN;
        return n;
    };
    // Another action's exchanges: it holds the sequence for a while, as SEND holds it from frame to frame.
    const auto otherAction = [&]() -> QCoro::Task<> {
        // The hold lasts until the coroutine ends. Run requests are counted at its start and again
        // after 100 ms, so equal counts mean that the loop stayed quiet in between.
        const model::LineSequence::Hold hold = co_await sequence.take();
        runsWhenHeld = runs();
        co_await QCoro::sleepFor(100ms);
        runsWhenReleased = runs();
    };
    // Declared outside the callback so that the task outlives the call that starts it.
    std::optional<QCoro::Task<>> other;
    s.sim.markLog();
    const model::LoopEnd end =
        Await(model::RunMeasurements(s.link, set,
                                     [&](const model::RunCycle& c) {
                                         handedOn.push_back(c.cycle);
                                         // The action starts while the loop is still handing on
                                         // cycle 2, and has to wait in take() until the loop lets
                                         // go of the sequence.
                                         if (c.cycle == 2)
                                             other.emplace(otherAction());
                                         return true;
                                     },
                                     {.sequence = &sequence, .goOn = [&] { return handedOn.size() < 4; }}),
              5000ms);
    EXPECT_EQ(end, model::LoopEnd::Stopped);
    EXPECT_EQ(handedOn, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    // `goOn` turns false with the fourth cycle handed on, but it is looked at once an answer is
    // in. The fifth request therefore still goes out and its answer is dropped: five requests,
    // four cycles.
    EXPECT_EQ(runs(), 5u) << "the answer to the fifth request ends the loop";
    // Guards the next check, which would also hold as 0 == 0 if the other action had never run.
    EXPECT_GT(runsWhenHeld, 0u);
    EXPECT_EQ(runsWhenReleased, runsWhenHeld) << "no run request while another action holds the sequence";
}

// A live mode stopped without a stop of the link (as GET's press stops one) and another started at once,
// before the first looked at its turns again: the first ends and never sends again, so that one request at
// a time is on the line.
TEST(RunLoop, AStoppedLoopIsNotRevivedByTheNextStart) {
    LinkOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    // This sensor has no port of its own here; it supplies the turns, while both loops send on
    // s.link.
    model::Sensor sensor;
    params::ParameterSet set;
    int firstCycles = 0;
    int secondCycles = 0;
    std::optional<model::LoopEnd> firstEnd;
    std::optional<QCoro::Task<model::LoopEnd>> second;
    const auto first = [&]() -> QCoro::Task<> {
        firstEnd = co_await model::RunMeasurements(
            s.link, set,
            [&](const model::RunCycle&) {
                // Stop and new start happen inside one callback, before the first loop can look
                // again. If both loops shared one stop flag, the start would clear it and the
                // first would carry on, so each start's turns must stay tied to that start.
                if (++firstCycles == 2) {
                    sensor.stopLiveMode();
                    second.emplace(model::RunMeasurements(
                        s.link, set, [&](const model::RunCycle&) { return ++secondCycles < 5; },
                        sensor.startLiveMode(true)));
                }
                // True, so that the first loop's end comes from its turns and not from the
                // callback.
                return true;
            },
            sensor.startLiveMode(true));
    };
    s.sim.markLog();
    auto running = first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstEnd.has_value() && secondCycles >= 5; }, 5000));
    EXPECT_EQ(*firstEnd, model::LoopEnd::Stopped);
    EXPECT_EQ(firstCycles, 2) << "the stopped loop handed on no further answer";
    ASSERT_TRUE(second.has_value());
    // The fifth cycle is counted before the second loop has returned, so its result still has to
    // be awaited.
    EXPECT_EQ(Await(std::move(*second), 2000ms), model::LoopEnd::Done);
    int outstanding = 0;
    int most = 0;
    for (const SimProcess::Traffic& t : s.sim.traffic()) {
        if (t.bytes.size() <= 3 || t.bytes[3] != frame::CMD_RUN)
            continue;
        // A request received adds one, an answer sent takes one away: request, answer, request
        // gives 1, 0, 1, while two requests before an answer reach 2. The floor at zero keeps an
        // unmatched answer from hiding a later overlap.
        outstanding = t.sent ? std::max(0, outstanding - 1) : outstanding + 1;
        most = std::max(most, outstanding);
    }
    EXPECT_EQ(most, 1) << "run requests on the line at once";
}

TEST(VideoLoop, EachCycleIsARunRequestThenTheBlocksAndSilenceEndsIt) {
    LinkOnSim s({"--param", "ram:0:6=700"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    std::vector<std::size_t> words;
    s.sim.markLog();
    model::VideoHooks hooks;
    hooks.selector = [] { return std::uint16_t{0}; };
    hooks.onBlocks = [&](const model::VideoCycle& c) {
        EXPECT_EQ(c.blocks.status, Status::Ok);
        words.push_back(c.blocks.value.words.size());
        // The second cycle returns false, which ends the loop as Done.
        return words.size() < 2;
    };
    EXPECT_EQ(Await(model::WatchVideo(s.link, set, 2, hooks)), model::LoopEnd::Done);
    // Both blocks of a cycle arrive joined in one value: 128 words for two blocks, 64 from each.
    EXPECT_EQ(words, (std::vector<std::size_t>{128, 128}));
    EXPECT_EQ(set.para0.teachValue, 700) << "the set point of the run replies";
    const std::vector<int> expected = {frame::CMD_RUN, frame::CMD_VIDEO_BLOCK, frame::CMD_VIDEO_BLOCK,
                                       frame::CMD_RUN, frame::CMD_VIDEO_BLOCK, frame::CMD_VIDEO_BLOCK};
    EXPECT_EQ(Commands(s.sim), expected);

    ASSERT_TRUE(s.sim.control("silent 1"));
    // `words` already has two entries, so a call of onBlocks would return false and end the loop
    // as Done. TimedOut shows that the silence ended it before any blocks were handed on.
    EXPECT_EQ(Await(model::WatchVideo(s.link, set, 2, hooks)), model::LoopEnd::TimedOut);
}

TEST(RecordLoop, TakesThePlannedSamplesCarryingPara0) {
    LinkOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    set.para0.power = 321;
    std::vector<std::uint32_t> indices;
    s.sim.markLog();
    // Four samples planned 0.01 s apart. The callback never ends the loop, so Done means that the
    // plan was used up.
    const model::LoopEnd end = Await(model::RecordSamples(
        s.link, set, {std::chrono::duration<double>(0.01), 4}, [&](const model::RecordedSample& r) {
            indices.push_back(r.index);
            return true;
        }));
    EXPECT_EQ(end, model::LoopEnd::Done);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    const std::vector<Bytes> frames = s.sim.receivedFrames();
    ASSERT_EQ(frames.size(), 4u);
    for (const Bytes& f : frames) {
        EXPECT_EQ(CommandOf(f), frame::CMD_RECORD);
        // Holds for the first frame too, unlike the run loop, whose first request carries the
        // link's own words.
        EXPECT_EQ(WordOf(f, 3), 321);
    }
}

// The triggered modes: the loop requests nothing and takes the record frames the sensor sends by itself,
// one a slot; the window's goOn ends it between two slots, and the time goes by in ticks.
TEST(RecordLoop, SentFramesAreTakenWithoutARequestUntilGoOnEndsIt) {
    LinkOnSim s({"--unsolicited-record-ms", "20"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    params::ParameterSet set;
    // Comes before the mark, so the check for an empty log at the end covers the loop alone.
    ASSERT_TRUE(Await(s.link.forgetSentRecords()).ok());
    s.sim.markLog();
    std::uint32_t samples = 0;
    int ticks = 0;
    model::RecordHooks hooks;
    hooks.onTick = [&](std::chrono::duration<double>) { ++ticks; };
    // Reads the index that the sample callback stores. It turns false at 3, far below the 100
    // planned, so the end is Stopped; reaching the plan would give Done. With a frame every 20 ms
    // and a slot every 50 ms, more frames arrive than are taken.
    hooks.turns.goOn = [&] { return samples < 3; };
    const model::LoopEnd end = Await(model::RecordSamples(
                                         s.link, set,
                                         {.increment = std::chrono::duration<double>(0.05),
                                          .sampleCount = 100,
                                          .source = model::RecordSource::SentBySensor,
                                          .firstSlotAtOnce = false},
                                         [&](const model::RecordedSample& r) {
                                             samples = r.index;
                                             return true;
                                         },
                                         std::move(hooks)),
                                     5000ms);
    EXPECT_EQ(end, model::LoopEnd::Stopped);
    EXPECT_EQ(samples, 3u);
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(s.sim.receivedFrames().empty()) << "nothing is requested";
}

TEST(TwoSensors, AreIdentifiedAtTheSameTimeEachOnItsOwnLink) {
    LinkOnSim a({"--firmware-version", "312"});
    LinkOnSim b({"--firmware-version", "309"});
    ASSERT_TRUE(a.open() && b.open());
    // Both tasks are under way before either is awaited, and waiting for the first runs the event
    // loop that also moves the second on. Different versions, and so different verdicts, would
    // expose replies that reached the wrong link.
    auto first = model::Identify(a.link, params::ParameterSet{});
    auto second = model::Identify(b.link, params::ParameterSet{});
    const model::Identification ida = Await(std::move(first));
    const model::Identification idb = Await(std::move(second));
    EXPECT_EQ(ida.verdict, Verdict::Identified);
    EXPECT_EQ(ida.hardware->firmwareVersion, 312);
    EXPECT_EQ(idb.verdict, Verdict::FirmwareTooOld);
}

// The sensor object on a simulator: what its identification read becomes its own state, each change told
// by a signal; without an open port every operation ends at once as a lost port, with nothing sent.
struct SensorOnSim {
    explicit SensorOnSim(std::vector<std::string> args = {})
        : sim([&] {
              args.push_back("--no-line-time");
              return args;
          }()) {
        // In seconds here, the same 300 ms as in LinkOnSim. The pause scale cuts the protocol's
        // fixed pauses to a tenth.
        sensor.setReplyTimeout(0.3);
        sensor.setPauseScale(0.1);
    }
    bool open() { return sim.started() && Await(sensor.openDevice(sim.linkPath(), 19200)) == 0; }
    // Declared before the sensor so that it is destroyed after it; the sensor then closes its port
    // while the simulator still runs.
    SimProcess sim;
    model::Sensor sensor;
};

TEST(SensorObject, TakesWhatItsIdentificationReadAndSaysSo) {
    SensorOnSim s({"--param", "ram:0:6=700", "--max-pixel", "2048"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    // The spies must exist before identify() runs, or its signals would go uncounted.
    QSignalSpy parameters(&s.sensor, &model::Sensor::parametersChanged);
    QSignalSpy profile(&s.sensor, &model::Sensor::profileChanged);
    std::vector<std::string> firmwareSeen;
    model::IdentifyOptions options;
    options.onStepEnd = [&](IdentifyStage stage, Status, const model::Identification&) {
        if (stage == IdentifyStage::FirmwareText)
            firmwareSeen.push_back(s.sensor.firmwareInfo()); // the sensor's before the caller is told
    };
    const model::Identification id = Await(s.sensor.identify(options));
    ASSERT_TRUE(id.parametersRead());
    EXPECT_EQ(firmwareSeen, std::vector<std::string>{"KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR"});
    EXPECT_EQ(s.sensor.params().para0.teachValue, 700);
    EXPECT_EQ(s.sensor.profile().maxPixel, 2048);
    EXPECT_EQ(s.sensor.profile().firmwareVersion, 315);
    ASSERT_TRUE(s.sensor.modelProfile().has_value());
    EXPECT_EQ(parameters.count(), 2) << "one change for each frame read";
    EXPECT_EQ(profile.count(), 1);

    // A run cycle's measurement is the sensor's before the caller sees it.
    std::optional<bool> measuredWhenHandedOn;
    const model::LoopEnd end = Await(s.sensor.runMeasurements([&](const model::RunCycle& c) {
        measuredWhenHandedOn = s.sensor.measured() && s.sensor.measurement().measValue == c.values.measValue;
        return false;
    }));
    EXPECT_EQ(end, model::LoopEnd::Done);
    EXPECT_EQ(measuredWhenHandedOn, std::optional<bool>(true));
}

TEST(SensorObject, WithoutAnOpenPortEveryOperationEndsAtOnceAsALostPort) {
    model::Sensor sensor;
    ASSERT_FALSE(sensor.lineOpen());
    // Each operation gets 100 ms, which leaves little room for waiting on a reply. The lambdas
    // bring results of different types down to their Status, so that one loop can check them all.
    const std::pair<const char*, std::function<Status()>> operations[] = {
        {"dummy frame", [&] { return Await(sensor.sendDummyFrame(), 100ms).status; }},
        {"run request", [&] { return Await(sensor.runRequest(), 100ms).status; }},
        {"teach", [&] { return Await(sensor.teach({}), 100ms).status; }},
        {"objective", [&] { return Await(sensor.changeObjective(6), 100ms).status; }},
        {"baud rate", [&] { return Await(sensor.changeBaudRate(4), 100ms).status; }},
        {"read",
         [&] { return Await(sensor.readParameters(Memory::Eeprom, sensor.params()), 100ms).status(); }},
        {"write",
         [&] { return Await(sensor.writeParameters(Memory::Ram, sensor.params()), 100ms).status(); }},
        {"identify", [&] { return Await(sensor.identify(), 100ms).status; }},
    };
    for (const auto& [name, run] : operations)
        EXPECT_EQ(run(), Status::PortLost) << name;
    EXPECT_EQ(Await(sensor.runMeasurements({}), 100ms), model::LoopEnd::PortLost);
    // Stopping differs from the operations above: with no port there is nothing to end, and that
    // counts as success.
    EXPECT_TRUE(Await(sensor.stop(sensorlink::StopSends::DummyFrame), 100ms).ok()) << "nothing to stop";
}

TEST(SensorObject, ALostDeviceIsToldOnceAndEndsItsLiveModes) {
    SensorOnSim s;
    ASSERT_TRUE(s.open()) << s.sim.error();
    QSignalSpy lost(&s.sensor, &model::Sensor::lineLost);
    // No loop is started; the live mode is merely marked as running, which is enough to see the
    // loss end it.
    s.sensor.startLiveMode(true);
    ASSERT_FALSE(s.sensor.liveModeStopped());
    s.sim.kill(); // the pseudo-terminal goes with the simulator, as a pulled cable ends the device
    EXPECT_TRUE(QTest::qWaitFor([&] { return lost.count() > 0; }, 3000));
    // The wait above returns at the first signal. This pause gives a second one time to arrive
    // before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(s.sensor.portLost());
    EXPECT_TRUE(s.sensor.liveModeStopped());
    EXPECT_FALSE(s.sensor.lineOpen());
}

} // namespace
