// SensorLink against the simulator on pseudo-terminals: the frames it sends, its time-out, two links in one
// process, one request outstanding at a time, STOP and a device that goes away.
#include "link_awaiting.h"

#include "core/frame_codec.h"
#include "core/parameter_set.h"
#include "link/sensor_link.h"
#include "support/reference_link/baud_rate_change.h"
#include "support/reference_link/identification.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/parameter_exchange.h"
#include "support/reference_link/procedure_commands.h"
#include "support/reference_link/record_request.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"
#include "support/reference_link/wait.h"
#include "support/sim_process.h"

#include <QSignalSpy>

#include <functional>

namespace {

using namespace std::chrono_literals;
using linktest::Await;
using linktest::Pump;
using sensorlink::Memory;
using sensorlink::SensorLink;
using sensorlink::Status;
using Bytes = SimProcess::Bytes;

constexpr qint32 kBaud = 19200;

// The command is word 1 of a request and words go high byte first, so byte 3 is its low byte: a
// frame starting 00 AA 00 08 gives 8. The dummy frame, 00 55 and then zeros, gives 0. The frame
// must hold at least four bytes.
std::uint8_t CommandOf(const Bytes& frame) {
    return frame[3];
}

// A simulator and a link opened on it.
struct LinkOnSim {
    // Starts the simulator and gives the link its path, but opens nothing: a test calls open()
    // first and stops there if it fails.
    explicit LinkOnSim(const std::vector<std::string>& args = {})
        : sim(args), link(QString::fromStdString(sim.linkPath())) {}
    // The link is tried only when the simulator has started. This is the blocking open, so no
    // event loop has to run for it.
    bool open() { return sim.started() && link.open(kBaud) == 0; }
    // Must stay declared before `link`: members are built in this order and the link's path is
    // asked of the running simulator. On the way out the link is destroyed first, while its device
    // still exists.
    SimProcess sim;
    SensorLink link;
};

// The identification, parameter and procedure frames the free functions of the link send today, one step
// after the other as the window calls them.
void RunCurrentLinkSteps(params::ParameterSet& set) {
    // These functions work on the process-wide `gLink`, so the port has to be open before the
    // first step. The order and the values must match RunSensorLinkSteps step by step, since the
    // test compares the frames by position.
    SendDummyFrame(gLink.portNumber);
    // The dummy frame gets no answer to wait for, so a pause sets it apart from the echo check;
    // the other sequence pumps the event loop for the same 50 ms.
    Pause(0.05);
    EchoCheck(set);
    ReadFirmwareInfo();
    FetchHardwareInfo();
    FetchParameterFrame(set, MEMORY_RAM, 0);
    FetchParameterFrame(set, MEMORY_RAM, 1);
    // Stands at the place of runRequest() in the other sequence; both must put the same frame on
    // the wire as the seventh request.
    CheckLine();
    FetchParameterFrame(set, MEMORY_EEPROM, 1);
    // Changed between reading and writing, so that the frames written do not merely repeat what
    // the simulator sent. The other sequence sets the same 612.
    set.para0.teachValue = 612;
    SendParameterFrame(set, MEMORY_RAM, 0);
    SendParameterFrame(set, MEMORY_EEPROM, 1);
    RequestRecordSample(set);
    std::uint16_t para0[frame::kFrameWords] = {};
    params::PackFrame(set, 0, para0);
    SendTeachCommand(para0, nullptr);
    SendResetExtremesCommand(nullptr);
    SendCalibrationCommand(CALIBRATION_START);
    SendCalibrationCommand(CALIBRATION_SAVE, {2560, 3072});
    SendCalibrationCommand(CALIBRATION_EXIT);
    SendObjectiveCommand(2);
}

// The same steps on a SensorLink.
void RunSensorLinkSteps(SensorLink& link, params::ParameterSet& set) {
    EXPECT_EQ(Await(link.sendDummyFrame()).status, Status::Ok);
    Pump(50ms);
    EXPECT_EQ(Await(link.echoCheck(set)).status, Status::Ok);
    const auto firmware = Await(link.readFirmwareText());
    EXPECT_EQ(firmware.status, Status::Ok);
    EXPECT_EQ(firmware.value.text, "KORVA-QZ-B4-PUL2 FW V3.15 SIMULATOR");
    EXPECT_EQ(firmware.value.bytesWaiting, 72);
    const auto hardware = Await(link.readHardwareInfo());
    EXPECT_EQ(hardware.status, Status::Ok);
    EXPECT_EQ(hardware.value.firmwareVersion, 315);
    for (const std::uint16_t f : {std::uint16_t{0}, std::uint16_t{1}}) {
        const auto read = Await(link.readParameterFrame(Memory::Ram, f, set));
        EXPECT_EQ(read.status, Status::Ok);
        // The link hands back the words and the test puts them into the set itself. Without this
        // the later writes would carry zeros where the reference sequence carries the simulator's
        // parameters.
        params::UnpackFrame(set, f, read.value.data());
    }
    EXPECT_EQ(Await(link.runRequest()).status, Status::Ok);
    const auto eeprom = Await(link.readParameterFrame(Memory::Eeprom, 1, set));
    EXPECT_EQ(eeprom.status, Status::Ok);
    params::UnpackFrame(set, 1, eeprom.value.data());
    set.para0.teachValue = 612;
    EXPECT_EQ(Await(link.writeParameterFrame(Memory::Ram, 0, set)).status, Status::Ok);
    EXPECT_EQ(Await(link.writeParameterFrame(Memory::Eeprom, 1, set)).status, Status::Ok);
    EXPECT_EQ(Await(link.recordRequest(set)).status, Status::Ok);
    sensorlink::DataWords para0{};
    params::PackFrame(set, 0, para0.data());
    EXPECT_EQ(Await(link.teach(para0)).status, Status::Ok);
    EXPECT_EQ(Await(link.resetExtremes()).status, Status::Ok);
    EXPECT_EQ(Await(link.calibration(SensorLink::Calibration::Start)).status, Status::Ok);
    const auto saved = Await(link.calibration(SensorLink::Calibration::Save, {2560, 3072}));
    EXPECT_EQ(saved.status, Status::Ok);
    // The answer to Save brings the slopes back. The inner parentheses are needed because the
    // preprocessor would otherwise split the macro's argument at the comma between the braces.
    EXPECT_EQ(saved.value, (CalibrationSlopes{2560, 3072}));
    EXPECT_EQ(Await(link.calibration(SensorLink::Calibration::Exit)).status, Status::Ok);
    EXPECT_EQ(Await(link.changeObjective(2)).status, Status::Ok);
}

// Runs one sequence through the reference functions and through a SensorLink, each on its own
// simulator with equal start values, then compares what the two simulators logged, byte for byte.
TEST(SensorLinkFrames, EveryStepSendsExactlyTheFramesOfTheCurrentLink) {
    // Both simulators hold the same non-default parameters, so that the frames carry more than zeros.
    const std::vector<std::string> args = {"--no-line-time", "--param", "ram:0:6=700",     "--param",
                                           "ram:1:0=55",     "--param", "eeprom:1:11=2560"};
    SimProcess current(args);
    ASSERT_TRUE(current.started()) << current.error();
    // The reference functions address a port by number; the map leads port 1 to the simulator's
    // pseudo-terminal, and has to be set before the port is opened.
    serial::SetPortMap({{1, current.linkPath()}});
    ASSERT_EQ(ReopenSensorPort(1, 1), 0);
    params::ParameterSet currentSet{};
    RunCurrentLinkSteps(currentSet);
    // The port map and the link state are global to the process, so both are put back before other
    // tests run in it.
    serial::ResetPortState();
    ResetLinkState();

    LinkOnSim fresh(args);
    ASSERT_TRUE(fresh.open()) << fresh.sim.error();
    params::ParameterSet freshSet{};
    RunSensorLinkSteps(fresh.link, freshSet);

    const auto expected = current.receivedFrames();
    const auto sent = fresh.sim.receivedFrames();
    // One frame for each step: dummy, echo, firmware, hardware, two RAM reads, line check, EEPROM
    // read, two writes, record, teach, reset of extremes, three calibration commands and objective
    // make 17. A step added to the sequences changes this number.
    ASSERT_EQ(expected.size(), 17u);
    // Must be an ASSERT: the loop below indexes both lists with one counter.
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sent[i], expected[i]) << "request " << i << ", command " << int(CommandOf(expected[i]));
    // Equal answers show that both simulators also went through the same states, not just that
    // they were asked the same things.
    EXPECT_EQ(fresh.sim.sentAnswers(), current.sentAnswers());
}

// Rebuilds each of the eight requests and checks every word returned against the bytes the
// simulator logged as sent.
TEST(SensorLinkFrames, VideoBlocksAreRequestedFromPixelZeroInStepsOf64AndReadRaw) {
    LinkOnSim s({"--no-line-time"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    const auto blocks = Await(s.link.readVideoBlocks(8, 3));
    ASSERT_EQ(blocks.status, Status::Ok);
    EXPECT_EQ(blocks.value.blocksReceived, 8);
    const auto frames = s.sim.receivedFrames();
    const auto answers = s.sim.sentAnswers();
    ASSERT_EQ(frames.size(), 8u);
    ASSERT_EQ(answers.size(), 8u);
    // 8 blocks of 64 words make 512. The check comes before the loop because the loop indexes up
    // to the last of them.
    ASSERT_EQ(blocks.value.words.size(), 8u * 64u);
    for (int b = 0; b < 8; ++b) {
        // Only the first data word is set, to the 3 given to readVideoBlocks; the initialiser
        // leaves the rest zero.
        std::uint16_t data[frame::kDataWords] = {3};
        Bytes request(36);
        // The parameter word is the first pixel of the block: block 0 asks for 0, block 1 for 64
        // and block 7 for 448.
        frame::EncodeCommand(request.data(), frame::CMD_VIDEO_BLOCK, static_cast<std::uint16_t>(64 * b),
                             data);
        EXPECT_EQ(frames[b], request) << "block " << b;
        // 128 bytes are exactly 64 words, so a block has no sync or command word in front. Word 5
        // of block 2, for example, is bytes 10 and 11 of that answer and lands in words[133].
        ASSERT_EQ(answers[b].size(), 128u);
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(blocks.value.words[64 * b + i], frame::WordAt(answers[b].data(), i)) << b << ":" << i;
    }
    // The framing is back on after the blocks.
    EXPECT_EQ(Await(s.link.runRequest()).status, Status::Ok);
}

// One row of the table: options that make the simulator answer in a certain way, the operation to
// run against it, and the status this must give.
struct ReplyCase {
    const char* name;
    std::vector<std::string> simArgs;
    std::function<Status(SensorLink&)> operation;
    Status expected;
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class SensorLinkReplies : public testing::TestWithParam<ReplyCase> {};

// What the sensor answers decides the outcome; none is taken for another.
TEST_P(SensorLinkReplies, OutcomeFollowsTheReply) {
    const ReplyCase& c = GetParam();
    // The case's own options are appended to this common one, so a row lists only what is special
    // about it.
    std::vector<std::string> args = {"--no-line-time"};
    args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
    LinkOnSim s(args);
    ASSERT_TRUE(s.open()) << s.sim.error();
    // Keeps the rows that end in TimedOut short.
    s.link.setReplyTimeout(300ms);
    EXPECT_EQ(c.operation(s.link), c.expected);
}

// This and the four helpers below wait for an operation and reduce its result to the status. Their
// results differ in type, and this gives them the one signature the case tables store.
Status Echo(SensorLink& link) {
    return Await(link.echoCheck({})).status;
}
Status Hardware(SensorLink& link) {
    return Await(link.readHardwareInfo()).status;
}
Status ReadRam(SensorLink& link) {
    return Await(link.readParameterFrame(Memory::Ram, 0, {})).status;
}
Status Blocks(SensorLink& link) {
    return Await(link.readVideoBlocks(4, 0)).status;
}
Status Record(SensorLink& link) {
    return Await(link.recordRequest({})).status;
}

// The rows mark where the outcomes divide. A read reply with its echo in word 1 passes even with
// word 0 at zero; with both gone, or with a run frame instead, it does not count as the reply and
// the wait runs out. An echo check without sync, an unexpected hardware code or a stray frame
// before a block ends at once as WrongReply.
INSTANTIATE_TEST_SUITE_P(
    Replies, SensorLinkReplies,
    testing::Values(ReplyCase{"EchoSyncInWord1", {"--echo-sync", "word1"}, &Echo, Status::Ok},
                    ReplyCase{"EchoWithoutSync", {"--echo-sync", "none"}, &Echo, Status::WrongReply},
                    ReplyCase{"HardwareCode11", {"--hw-code", "11"}, &Hardware, Status::WrongReply},
                    ReplyCase{
                        "ReadAnsweredWithRunFrame", {"--run-reply-to-read"}, &ReadRam, Status::TimedOut},
                    ReplyCase{"ReadWithoutSyncOrEcho",
                              {"--read-reply-word0", "0", "--read-reply-word1", "0"},
                              &ReadRam,
                              Status::TimedOut},
                    ReplyCase{"ReadWithEchoOnly", {"--read-reply-word0", "0"}, &ReadRam, Status::Ok},
                    ReplyCase{"ShortVideoBlock", {"--short-block", "100"}, &Blocks, Status::TimedOut},
                    ReplyCase{"StrayFrameBeforeBlock", {"--stray-before-block"}, &Blocks, Status::WrongReply},
                    ReplyCase{"RecordFrame", {}, &Record, Status::Ok}),
    [](const testing::TestParamInfo<ReplyCase>& p) { return std::string(p.param.name); });

// Has no expected status, unlike ReplyCase, because every row must end in TimedOut.
struct SilentCase {
    const char* name;
    std::function<Status(SensorLink&)> operation;
};
void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

class SensorLinkSilence : public testing::TestWithParam<SilentCase> {};

// Every wait on the sensor ends after more than the time-out, and not before.
TEST_P(SensorLinkSilence, TimesOutOnlyAfterMoreThanTheTimeOut) {
    LinkOnSim s({"--silent"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    constexpr auto kTimeout = 250ms;
    // The same constant sets the time-out and the bounds below, so they cannot drift apart.
    s.link.setReplyTimeout(kTimeout);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GetParam().operation(s.link), Status::TimedOut);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // With 250 ms set, the wait has to last longer than 250 ms and less than 2250 ms. The clock
    // starts before the operation is asked, so the time for sending counts too.
    EXPECT_GT(elapsed, kTimeout);
    EXPECT_LT(elapsed, kTimeout + 2s) << "the wait must end";
}

// Covers waits for framed answers as well as the raw wait for a video block, so that neither kind
// can hang on a dumb line.
INSTANTIATE_TEST_SUITE_P(
    Operations, SensorLinkSilence,
    testing::Values(SilentCase{"Echo", &Echo}, SilentCase{"Hardware", &Hardware},
                    SilentCase{"ReadParameterFrame", &ReadRam},
                    SilentCase{"WriteParameterFrame",
                               [](SensorLink& l) {
                                   return Await(l.writeParameterFrame(Memory::Eeprom, 1, {})).status;
                               }},
                    SilentCase{"Firmware", [](SensorLink& l) { return Await(l.readFirmwareText()).status; }},
                    SilentCase{"Run", [](SensorLink& l) { return Await(l.runRequest()).status; }},
                    SilentCase{"VideoBlock", &Blocks}),
    [](const testing::TestParamInfo<SilentCase>& p) { return std::string(p.param.name); });

// Two links on two simulators in one process, both running run requests at the same time: each reply is
// the one its own sensor sent.
TEST(SensorLinkPair, TwoLinksRunAtOnceAndEachGetsItsOwnSensorsValues) {
    // The windows differ on purpose: with equal values a reply delivered to the wrong link would
    // go unnoticed.
    LinkOnSim a({"--param", "ram:0:0=100", "--param", "ram:0:1=400"});
    LinkOnSim b({"--param", "ram:0:0=500", "--param", "ram:0:1=900"});
    ASSERT_TRUE(a.open()) << a.sim.error();
    ASSERT_TRUE(b.open()) << b.sim.error();
    using Replies = std::vector<sensorlink::ReplyWords>;
    // A coroutine that sends one request after the other and stops at the first failure. It
    // captures nothing; the link and the output come as parameters, which are kept in the
    // coroutine's own frame across each co_await.
    const auto runs = [](SensorLink* link, int count, Replies* out) -> QCoro::Task<Status> {
        for (int i = 0; i < count; ++i) {
            const auto reply = co_await link->runRequest(sensorlink::DataWords{});
            if (!reply.ok())
                co_return reply.status;
            out->push_back(reply.value);
        }
        co_return Status::Ok;
    };
    // Declared before the tasks, which write to them through pointers until they end.
    Replies fromA, fromB;
    // A QCoro task starts running when it is called, so both series are under way before the first
    // Await. Waiting for A drives the one event loop that also carries B forward.
    auto runA = runs(&a.link, 12, &fromA);
    auto runB = runs(&b.link, 8, &fromB);
    EXPECT_EQ(Await(std::move(runA)), Status::Ok);
    EXPECT_EQ(Await(std::move(runB)), Status::Ok);
    for (auto* s : {&a, &b}) {
        const Replies& got = s == &a ? fromA : fromB;
        const auto answers = s->sim.sentAnswers();
        // As many replies as answers, so none was lost or delivered twice; it also keeps the
        // indexing below in range.
        ASSERT_EQ(answers.size(), got.size());
        for (std::size_t n = 0; n < got.size(); ++n) {
            // The link drops the two header words: word 0 of a reply is word 2 of the frame, bytes
            // 4 and 5, and word 14 is bytes 32 and 33.
            for (int w = 0; w < frame::kFrameWords; ++w)
                EXPECT_EQ(got[n][w], frame::WordAt(answers[n].data(), 2 + w))
                    << "reply " << n << " word " << w;
            // The count starts at 0 and rises by one with each run request, so it equals the
            // reply's index.
            EXPECT_EQ(got[n][14], n) << "the sensor's own count of measurements";
        }
    }
    EXPECT_NE(fromA[0], fromB[0]) << "the two sensors measure different windows";
}

// Operations asked at once go on the wire one after the other: a request only after the answer to the one
// before it.
TEST(SensorLinkQueue, OneRequestOutstandingAtATime) {
    // Each answer is held back 60 ms, long enough for the other three requests to overtake it if
    // the link did not queue them.
    LinkOnSim s({"--late-ms", "60"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    auto run = s.link.runRequest();
    auto hardware = s.link.readHardwareInfo();
    auto read = s.link.readParameterFrame(Memory::Ram, 1, {});
    auto echo = s.link.echoCheck({});
    EXPECT_EQ(Await(std::move(run)).status, Status::Ok);
    EXPECT_EQ(Await(std::move(hardware)).status, Status::Ok);
    EXPECT_EQ(Await(std::move(read)).status, Status::Ok);
    EXPECT_EQ(Await(std::move(echo)).status, Status::Ok);
    const auto traffic = s.sim.traffic();
    std::vector<int> commands;
    // Set by a request and cleared by an answer, so two requests in a row in the traffic find it
    // still set and fail.
    bool outstanding = false;
    for (const auto& t : traffic) {
        if (t.sent) {
            outstanding = false;
            continue;
        }
        EXPECT_FALSE(outstanding) << "request " << commands.size() << " went out before the last answer";
        outstanding = true;
        commands.push_back(CommandOf(t.bytes));
    }
    // Run, hardware, parameter read and echo check, as they were called above.
    EXPECT_EQ(commands, (std::vector<int>{0x08, 0x0A, 0x02, 0x05})) << "in asking order";
}

struct StopCase {
    const char* name;
    sensorlink::StopSends sends;
    // Tells which traffic to expect; it has to agree with `sends`.
    bool dummyFrame;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class SensorLinkStop : public testing::TestWithParam<StopCase> {};

// STOP during a wait ends the operation and those queued behind it at once; the dummy frame goes out when
// asked, and the next operation waits for the stopped request's answer before it sends.
TEST_P(SensorLinkStop, StopEndsTheWaitAndTheNextRequestAwaitsTheLateAnswer) {
    const StopCase& c = GetParam();
    LinkOnSim s({"--late-ms", "300"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    auto run = s.link.runRequest();
    auto queued = s.link.readHardwareInfo();
    // Without this STOP could come before the request is on the wire, and there would be no late
    // answer to test.
    ASSERT_TRUE(s.sim.waitForReceivedFrames(1));
    Pump(50ms);
    const auto start = std::chrono::steady_clock::now();
    auto stopped = s.link.stop(c.sends);
    EXPECT_EQ(Await(std::move(run)).status, Status::Stopped);
    // The answer is due about 300 ms after the request and 50 ms of that have passed, so an end
    // within 250 ms cannot have come from the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms) << "STOP does not wait for the answer";
    EXPECT_EQ(Await(std::move(queued)).status, Status::Stopped);
    EXPECT_EQ(Await(std::move(stopped)).status, Status::Ok);
    // Asked while the run answer is still on its way; the order of the traffic below shows whether
    // it was held back.
    const auto after = Await(s.link.readHardwareInfo());
    EXPECT_EQ(after.status, Status::Ok);

    std::vector<std::string> order; // R<command> for a request, A for an answer
    for (const auto& t : s.sim.traffic())
        order.push_back(t.sent ? "A" : "R" + std::to_string(CommandOf(t.bytes)));
    // R8 is the stopped run request and the first A its late answer. R10 may come only after that
    // A; the dummy frame, R0, goes out before it and has no answer of its own. The queued hardware
    // request must not appear, so there is one R10, not two.
    const std::vector<std::string> expected = c.dummyFrame
                                                  ? std::vector<std::string>{"R8", "R0", "A", "R10", "A"}
                                                  : std::vector<std::string>{"R8", "A", "R10", "A"};
    EXPECT_EQ(order, expected);
    if (c.dummyFrame) {
        Bytes dummy(36, 0);
        dummy[1] = 0x55;
        // The dummy frame is the second frame received, right after the run request.
        EXPECT_EQ(s.sim.receivedFrames()[1], dummy);
    }
}

INSTANTIATE_TEST_SUITE_P(Sends, SensorLinkStop,
                         testing::Values(StopCase{"DummyFrame", sensorlink::StopSends::DummyFrame, true},
                                         StopCase{"Nothing", sensorlink::StopSends::Nothing, false}),
                         [](const testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

class SensorLinkStopInBlocks : public testing::TestWithParam<StopCase> {};

// STOP during a video block read whose first half is in: the late block is taken raw and dropped, no
// frame is made of its 128 bytes (nor is its first half flushed by the dummy frame), and the line makes
// frames again as soon as it is in, long before the reply time-out.
TEST_P(SensorLinkStopInBlocks, LateVideoBlockIsDroppedRawAndTheNextRequestFollowsIt) {
    const StopCase& c = GetParam();
    // Every answer comes in two halves 300 ms apart: 64 and 64 bytes for a video block, 18 and 18
    // for a frame.
    LinkOnSim s({"--split-ms", "300"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    auto blocks = s.link.readVideoBlocks(4, 0);
    ASSERT_TRUE(s.sim.waitForReceivedFrames(1));
    Pump(150ms); // the block's first half is in
    EXPECT_TRUE(s.link.readingRaw());
    auto stopped = s.link.stop(c.sends);
    const auto read = Await(std::move(blocks));
    EXPECT_EQ(read.status, Status::Stopped);
    // Half a block counts as none.
    EXPECT_EQ(read.value.blocksReceived, 0);
    EXPECT_FALSE(s.link.readingRaw()) << "no raw read holds the line any more";
    EXPECT_EQ(Await(std::move(stopped)).status, Status::Ok);
    const auto start = std::chrono::steady_clock::now();
    const auto hardware = Await(s.link.readHardwareInfo());
    EXPECT_EQ(hardware.status, Status::Ok);
    EXPECT_EQ(hardware.value.firmwareVersion, 315);
    // The second half of the block is due about 150 ms after STOP and the two halves of the
    // hardware answer lie 300 ms apart, so about 450 ms are expected.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms) << "no wait for the time-out";

    std::vector<std::string> order; // R<command> for a request, A<bytes> for each half of an answer
    for (const auto& t : s.sim.traffic())
        order.push_back(t.sent ? "A" + std::to_string(t.bytes.size())
                               : "R" + std::to_string(CommandOf(t.bytes)));
    // Of the four blocks only the first is requested, as R9. The dummy frame falls between the
    // block's halves, while R10 must wait for the second one.
    const std::vector<std::string> expected =
        c.dummyFrame ? std::vector<std::string>{"R9", "A64", "R0", "A64", "R10", "A18", "A18"}
                     : std::vector<std::string>{"R9", "A64", "A64", "R10", "A18", "A18"};
    EXPECT_EQ(order, expected);
}

INSTANTIATE_TEST_SUITE_P(Sends, SensorLinkStopInBlocks,
                         testing::Values(StopCase{"DummyFrame", sensorlink::StopSends::DummyFrame, true},
                                         StopCase{"Nothing", sensorlink::StopSends::Nothing, false}),
                         [](const testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

// The port closed and opened again on another device while a request waits (the window's TRY TO CONNECT
// during run mode): the wait ends in PortLost although the link is open again when it resumes, and the
// operation queued behind it runs on the new device.
TEST(SensorLinkReopen, WaitCutShortByAReopenEndsAndTheQueuedOperationUsesTheNewDevice) {
    LinkOnSim s({"--late-ms", "300"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    SimProcess other;
    ASSERT_TRUE(other.started()) << other.error();
    auto run = s.link.runRequest();
    auto queued = s.link.readHardwareInfo();
    ASSERT_TRUE(s.sim.waitForReceivedFrames(1));
    s.link.setDevicePath(QString::fromStdString(other.linkPath()));
    // Opens while the link is still open on the former device; this is what cuts the run request's
    // wait short.
    ASSERT_EQ(s.link.open(kBaud), 0);
    EXPECT_EQ(Await(std::move(run)).status, Status::PortLost);
    const auto hardware = Await(std::move(queued));
    EXPECT_EQ(hardware.status, Status::Ok);
    EXPECT_EQ(hardware.value.firmwareVersion, 315);
    EXPECT_EQ(s.sim.receivedFrames().size(), 1u) << "nothing more went to the former device";
    // The check on the count must stop the test here, as the next line takes the first element.
    ASSERT_EQ(other.receivedFrames().size(), 1u);
    EXPECT_EQ(CommandOf(other.receivedFrames()[0]), 0x0A);
}

// The simulator killed while the link waits: the loss is reported once, the operation ends with PortLost,
// and the link opens again once the device is back.
TEST(SensorLinkLoss, KilledSensorIsReportedOnceAndTheLinkOpensAgain) {
    // An answer held back for a second lets the helper tell the two apart: the waits must end in
    // less than that, so by the loss and not by the answer.
    LinkOnSim s({"--late-ms", "1000"});
    ASSERT_TRUE(s.open()) << s.sim.error();
    // Lives longer than the helper's own spy, so that it also covers the reopening and the request
    // after it.
    QSignalSpy lost(&s.link, &SensorLink::portLost);
    linktest::ExpectLossEndsTheWaits(
        s.link, [&] { return s.sim.waitForReceivedFrames(1); }, [&] { s.sim.kill(); });

    ASSERT_TRUE(s.sim.restart());
    // No new path is set: the restarted simulator is reached under its former one.
    ASSERT_EQ(s.link.open(kBaud), 0);
    // Takes away the delay given at the start, so that the last request is answered without it.
    s.sim.control("late-ms 0");
    EXPECT_EQ(Await(s.link.runRequest()).status, Status::Ok);
    EXPECT_EQ(lost.count(), 1);
}

} // namespace
