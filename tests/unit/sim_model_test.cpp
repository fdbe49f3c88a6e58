// The simulated sensor without a pty: replies, parameter memory, measurement, video, framing, options.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/frame_codec.h"
#include "core/profile_table.h"
#include "sim/line_model.h"
#include "sim/options.h"
#include "sim/sensor_model.h"

namespace {

using sim::Frame;
using sim::ParamFrame;
using sim::Reply;
using sim::SensorModel;

// Requests are built with the same codec the tool uses. Without data the parameter words are zero.
Frame Request(std::uint16_t code, std::uint16_t arg = 0, const ParamFrame& data = {}) {
    Frame f{};
    frame::EncodeCommand(f.data(), code, arg, data.data());
    return f;
}

// Uses EXPECT because a function that returns a value cannot contain ASSERT. If the model stays
// silent, the failure is recorded and the caller goes on with a default Reply.
Reply Ask(SensorModel& model, std::uint16_t code, std::uint16_t arg = 0, const ParamFrame& data = {}) {
    const Frame f = Request(code, arg, data);
    const std::optional<Reply> r = model.Handle(f.data());
    EXPECT_TRUE(r.has_value()) << "no reply to command " << code;
    return r.value_or(Reply{});
}

// Counts from the start of the reply: in a sensor frame word 0 is the sync value and word 1 the
// reply code. For generic replies Decoded::words starts at frame word 3, so d.words[i] is W(r, 3 +
// i).
std::uint16_t W(const Reply& r, int index) {
    return frame::WordAt(r.bytes.data(), index);
}

// FrameWords as the tool's decoder fills them, and its result.
struct Decoded {
    int status;
    std::uint16_t words[16];
};
Decoded Decode(const Reply& r) {
    Decoded d{};
    d.status = frame::DecodeReply(r.bytes.data(), d.words);
    return d;
}

// Runs `count` run requests and returns the last reply.
Reply RunFrames(SensorModel& model, int count) {
    // With a count of 0 no request is sent and a default Reply comes back; the teach test uses
    // this to reach a model that has never measured.
    Reply last;
    for (int i = 0; i < count; ++i)
        last = Ask(model, frame::CMD_RUN);
    return last;
}

TEST(SensorReplies, EveryCommandGetsTheReplyKindTheToolWaitsFor) {
    struct Case {
        const char* name;
        std::uint16_t code;
        std::uint16_t arg;
        sim::ReplyKind kind;
        std::size_t bytes;
        int replyCode; // word 1, -1 for raw replies
        int decoded;   // the decoder's class, 0 for raw replies
    };
    // Sensor frames are 36 bytes, 18 words. The two raw replies have no header: the firmware text
    // is at least 72 bytes by default and a video block is 64 words, 128 bytes.
    const Case cases[] = {
        {"write RAM", frame::CMD_WRITE_RAM, 1, sim::ReplyKind::SensorFrame, 36, 0x01, frame::REPLY_GENERIC},
        {"read RAM", frame::CMD_READ_RAM, 0, sim::ReplyKind::SensorFrame, 36, 0x02, frame::REPLY_GENERIC},
        {"write EEPROM", frame::CMD_WRITE_EEPROM, 0, sim::ReplyKind::SensorFrame, 36, 0x03,
         frame::REPLY_GENERIC},
        {"read EEPROM", frame::CMD_READ_EEPROM, 1, sim::ReplyKind::SensorFrame, 36, 0x04,
         frame::REPLY_GENERIC},
        {"echo", frame::CMD_ECHO, 0, sim::ReplyKind::SensorFrame, 36, 0x05, frame::REPLY_GENERIC},
        {"teach", frame::CMD_TEACH, 0, sim::ReplyKind::SensorFrame, 36, 0x06, frame::REPLY_GENERIC},
        {"firmware", frame::CMD_FIRMWARE_INFO, 0, sim::ReplyKind::FirmwareText, 72, -1, 0},
        {"run", frame::CMD_RUN, 0, sim::ReplyKind::SensorFrame, 36, 8, frame::REPLY_RUN},
        {"video block", frame::CMD_VIDEO_BLOCK, 64, sim::ReplyKind::VideoBlock, 128, -1, 0},
        {"hardware", frame::CMD_HARDWARE_INFO, 0, sim::ReplyKind::SensorFrame, 36, 10, frame::REPLY_GENERIC},
        {"reset extremes", frame::CMD_RESET_MAXMIN, 0, sim::ReplyKind::SensorFrame, 36, 0x0B,
         frame::REPLY_GENERIC},
        {"calibration start", frame::CMD_CALIBRATION, 1, sim::ReplyKind::SensorFrame, 36, 0x0C,
         frame::REPLY_GENERIC},
        {"save threshold", frame::CMD_SAVE_AUTO_VTHD, 70, sim::ReplyKind::SensorFrame, 36, 0x0D,
         frame::REPLY_GENERIC},
        {"objective", frame::CMD_OBJECTIVE, 4, sim::ReplyKind::SensorFrame, 36, 0x0E, frame::REPLY_GENERIC},
        {"record", frame::CMD_RECORD, 0, sim::ReplyKind::SensorFrame, 36, 18, frame::REPLY_RECORD},
        {"baud rate", frame::CMD_SET_BAUDRATE, 2, sim::ReplyKind::SensorFrame, 36, 0xBE,
         frame::REPLY_GENERIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per row, so that a started calibration, a write or a changed baud rate
        // cannot affect the next command.
        SensorModel model;
        const Reply r = Ask(model, c.code, c.arg);
        EXPECT_EQ(r.kind, c.kind);
        ASSERT_EQ(r.bytes.size(), c.bytes);
        // Raw replies carry text or video from their first byte on, so there are no header words
        // to check.
        if (c.replyCode < 0)
            continue;
        EXPECT_EQ(W(r, 0), sim::kReplySync);
        EXPECT_EQ(W(r, 1), c.replyCode);
        EXPECT_EQ(Decode(r).status, c.decoded);
        // The hardware reply is decoded as generic too, but its word 2 holds the family instead of
        // the argument.
        if (c.decoded == frame::REPLY_GENERIC && c.code != frame::CMD_HARDWARE_INFO) {
            EXPECT_EQ(W(r, 2), c.arg) << "generic replies carry the argument in word 2";
        }
    }
}

TEST(SensorReplies, DummyAndUnknownCommandsStaySilent) {
    // 0x13 is 19, a code that a record reply may carry; as a request it gets no answer.
    for (std::uint16_t code :
         {std::uint16_t{frame::CMD_DUMMY}, std::uint16_t{0x0F}, std::uint16_t{0x13}, std::uint16_t{0xBF}}) {
        SensorModel model;
        const Frame f = Request(code);
        EXPECT_FALSE(model.Handle(f.data()).has_value()) << "code " << code;
    }
}

TEST(ParameterMemory, StartsWithTheDefaultFramesInRamAndEeprom) {
    const ParamFrame para0 = {500, 1, 1, 1, 1, 1024, 512, 100, 100, 1, 0, 0, 0, 1, 0};
    // The video tests use 40 as the fixed and 70 as the automatic threshold, both in percent. The
    // last four words are two 32-bit slopes, low word first, where 1024 means 1.0.
    const ParamFrame para1 = {40, 70, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 1024, 0};
    const SensorModel model;
    EXPECT_EQ(model.ram(0), para0);
    EXPECT_EQ(model.eeprom(0), para0);
    EXPECT_EQ(model.ram(1), para1);
    EXPECT_EQ(model.eeprom(1), para1);
}

TEST(ParameterMemory, WriteReachesOnlyTheChosenMemoryAndFrame) {
    struct Case {
        const char* name;
        std::uint16_t write;
        std::uint16_t frame;
    };
    const Case cases[] = {
        {"RAM frame 0", frame::CMD_WRITE_RAM, 0},
        {"RAM frame 1", frame::CMD_WRITE_RAM, 1},
        {"EEPROM frame 0", frame::CMD_WRITE_EEPROM, 0},
        {"EEPROM frame 1", frame::CMD_WRITE_EEPROM, 1},
    };
    ParamFrame written;
    // The values 1000 to 1014 occur in neither default frame nor in the data words sent with the
    // reads, so each source can be told apart.
    for (int i = 0; i < sim::kParamWords; ++i)
        written[i] = static_cast<std::uint16_t>(1000 + i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each write is followed by reads of all four memory and frame pairs on the same model.
        // One must return the new words and the other three their defaults.
        SensorModel model;
        const Reply ack = Ask(model, c.write, c.frame, written);
        EXPECT_EQ(Decode(ack).status, frame::REPLY_GENERIC);

        const bool toRam = c.write == frame::CMD_WRITE_RAM;
        for (std::uint16_t read :
             {std::uint16_t{frame::CMD_READ_RAM}, std::uint16_t{frame::CMD_READ_EEPROM}}) {
            for (std::uint16_t f : {std::uint16_t{0}, std::uint16_t{1}}) {
                // True for the one pair that was written: the same frame number and the same kind
                // of memory.
                const bool hit = f == c.frame && (read == frame::CMD_READ_RAM) == toRam;
                const ParamFrame expected =
                    hit ? written : (f == 0 ? sim::DefaultPara0() : sim::DefaultPara1());
                // The read carries other data words: the sensor must answer from memory, not echo them.
                const Reply r = Ask(model, read, f, ParamFrame{7, 7, 7});
                const Decoded d = Decode(r);
                ASSERT_EQ(d.status, frame::REPLY_GENERIC);
                for (int i = 0; i < sim::kParamWords; ++i)
                    EXPECT_EQ(d.words[i], expected[i]) << "read " << read << " frame " << f << " word " << i;
            }
        }
    }
}

TEST(EchoReply, SyncValueSitsWhereTheOptionPutsIt) {
    struct Case {
        sim::EchoSync sync;
        std::uint16_t word0;
        std::uint16_t word1;
    };
    // With Word1 the sync value takes the place of the reply code, and word 0 is zero.
    const Case cases[] = {
        {sim::EchoSync::Word0, 0x00AA, 0x0005},
        {sim::EchoSync::Word1, 0x0000, 0x00AA},
        {sim::EchoSync::None, 0x0000, 0x0005},
    };
    const ParamFrame data = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (const Case& c : cases) {
        sim::SensorConfig config;
        config.echoSync = c.sync;
        SensorModel model(config);
        const Reply r = Ask(model, frame::CMD_ECHO, 0, data);
        EXPECT_EQ(W(r, 0), c.word0);
        EXPECT_EQ(W(r, 1), c.word1);
        // The decoder's class is the same in all three rows, so it cannot tell where the sync
        // value sits, or whether there is one.
        EXPECT_EQ(Decode(r).status, frame::REPLY_GENERIC) << "the tool rates every echo reply generic";
        for (int i = 0; i < sim::kParamWords; ++i)
            EXPECT_EQ(W(r, 3 + i), data[i]) << "echo returns the data words";
    }
}

TEST(HardwareReply, FieldsSitInTheWordsTheToolReads) {
    sim::SensorConfig config;
    config.hw.family = 4;
    config.hw.modelCode = 10522;
    config.hw.maxPixel = 4096;
    config.hw.rangeWord = 2048;
    config.hw.firmwareVersion = 318;
    config.hw.scaleWord = 256;
    // The five values have no field of their own. They fill the gaps between the named words in
    // order: 3, 4, 5, 8 and 9.
    config.hw.further = {31, 41, 51, 81, 91};
    SensorModel model(config);
    const Reply r = Ask(model, frame::CMD_HARDWARE_INFO);
    // Word 13 is the first one behind the fields and word 17 the last of the frame; both must be
    // zero.
    const std::pair<int, std::uint16_t> expected[] = {{0, 0x00AA}, {1, 10},     {2, 4},    {3, 31}, {4, 41},
                                                      {5, 51},     {6, 4096},   {7, 2048}, {8, 81}, {9, 91},
                                                      {10, 318},   {11, 10522}, {12, 256}, {13, 0}, {17, 0}};
    for (const auto& [word, value] : expected)
        EXPECT_EQ(W(r, word), value) << "word " << word;
}

TEST(HardwareReply, WrongCodeAndWordOverridesReachTheFrame) {
    sim::SensorConfig config;
    config.hw.replyCode = 11;
    // An override names its word by frame index and wins over the field: word 6 would otherwise
    // hold the pixel count. Word 15 belongs to no field.
    config.hw.overrides = {{6, 1000}, {15, 0xBEEF}};
    SensorModel model(config);
    const Reply r = Ask(model, frame::CMD_HARDWARE_INFO);
    EXPECT_EQ(W(r, 1), 11);
    EXPECT_EQ(W(r, 6), 1000);
    EXPECT_EQ(W(r, 15), 0xBEEF);
}

// The default firmware text names the model of the default model code, as a real sensor's text names its own
// model, and the firmware version of the default hardware words.
TEST(FirmwareReply, DefaultTextNamesTheDefaultModel) {
    const sim::SensorConfig config;
    // The default sensor settings are copied into the tool's own type, so the model name comes
    // from the profile table and not from a second copy in the test.
    profiles::HardwareInfo info;
    info.replyCode = config.hw.replyCode;
    info.family = config.hw.family;
    info.modelCode = config.hw.modelCode;
    info.maxPixel = config.hw.maxPixel;
    info.firmwareVersion = config.hw.firmwareVersion;
    const profiles::Profile profile = profiles::SelectProfile(info, 0);
    ASSERT_TRUE(profile.infoBox.has_value());
    std::istringstream words((*profile.infoBox)[0]); // "-------- KORVA-QZ-B4-PUL2 --------"
    std::string model;
    // Skips the dashes until a word starts with KORVA. If none does, the loop ends with the stream
    // and the assertion below fails.
    while (words >> model && model.rfind("KORVA", 0) != 0) {
    }
    ASSERT_EQ(model.rfind("KORVA", 0), 0u) << (*profile.infoBox)[0];
    // The blank behind the name makes the match exact; without it a longer model name with the
    // same beginning would pass.
    EXPECT_EQ(config.firmwareText.rfind(model + " ", 0), 0u) << config.firmwareText;
    // The version is stored as one number, so 315 is looked for as "V3.15".
    const std::string version = "V" + std::to_string(config.hw.firmwareVersion / 100) + "." +
                                std::to_string(config.hw.firmwareVersion % 100);
    EXPECT_NE(config.firmwareText.find(version), std::string::npos) << config.firmwareText;
}

TEST(FirmwareReply, TextIsPaddedCutOrSentWhole) {
    struct Case {
        const char* name;
        std::string text;
        int firmwareBytes;
        std::size_t size;
    };
    // With -1 the text is padded to 72 bytes, or sent whole if it is longer: 10 + 70 characters
    // give 80. A positive value fixes the size of the reply. In the third row the reply is shorter
    // than usual, but its 50 bytes still hold all 25 characters and 25 zeros.
    const Case cases[] = {
        {"short text padded", "KORVA-QZ-50/1024 FW V3.15", -1, 72},
        {"long text whole", std::string("KORVA-DUO-") + std::string(70, 'x'), -1, 80},
        {"cut short", "KORVA-QZ-50/1024 FW V3.15", 50, 50},
        {"padded long", "KORVA-QZ", 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SensorConfig config;
        config.firmwareText = c.text;
        config.firmwareBytes = c.firmwareBytes;
        SensorModel model(config);
        const Reply r = Ask(model, frame::CMD_FIRMWARE_INFO);
        ASSERT_EQ(r.bytes.size(), c.size);
        // Text is compared up to the shorter of the two lengths; from there to the end of the
        // reply the bytes must be zero.
        const std::size_t textBytes = std::min(c.text.size(), c.size);
        EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + static_cast<std::ptrdiff_t>(textBytes)),
                  c.text.substr(0, textBytes));
        for (std::size_t i = textBytes; i < c.size; ++i)
            ASSERT_EQ(r.bytes[i], 0) << "padding at " << i;
    }
}

// Expected run values with the default parameters (window 1..1024, Eval-Mode 1, Teach 512, tolerance
// 100 reported because Hardware-Mode is 1, Power 500 with dynamic power on).
TEST(RunFrame, MeasurementFollowsTheDocumentedWalk) {
    struct Case {
        int n;
        std::uint16_t left, right, power, output;
    };
    // The window 1..1024 spans 1023. The object is an eighth of that wide, 1023 / 8 = 127, and the
    // left edge starts an eighth into the remaining 896: 1 + 112 = 113. In 100 measurements it
    // moves 672 to the right, so n = 50 gives 113 + 336 = 449, and in the next 100 it comes back.
    // The power follows another rhythm: the position repeats at n = 200, the power does not.
    const Case cases[] = {
        {0, 113, 240, 450, 2},   // far left: below the lower limit 412
        {50, 449, 576, 490, 0},  // inside the band
        {100, 785, 912, 530, 1}, // far right: above the upper limit 612
        {150, 449, 576, 465, 0}, // on the way back
        {200, 113, 240, 505, 2}, // one period later
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SensorModel model;
        // The first run is measurement 0, so n + 1 requests are needed to see measurement n.
        const Decoded d = Decode(RunFrames(model, c.n + 1));
        ASSERT_EQ(d.status, frame::REPLY_RUN);
        EXPECT_EQ(d.words[0], c.left);
        EXPECT_EQ(d.words[1], c.right);
        EXPECT_EQ(d.words[2], c.right) << "Eval-Mode 1 measures the right edge";
        EXPECT_EQ(d.words[3], c.right) << "length with slope 1.0";
        EXPECT_EQ(d.words[4], 0);
        EXPECT_EQ(d.words[5], 512) << "teach value";
        EXPECT_EQ(d.words[6], 100) << "reported tolerance";
        EXPECT_EQ(d.words[7], 2) << "edge count";
        EXPECT_EQ(d.words[10], c.power);
        // The output codes are 0 inside the band, 1 above and 2 below it. They compare the
        // measured value with 512 - 100 and 512 + 100.
        EXPECT_EQ(d.words[13], c.output);
        EXPECT_EQ(d.words[14], c.n) << "sequence number";
        EXPECT_EQ(d.words[15], 127) << "trigger pixels = object width";
    }
}

TEST(RunFrame, SameRequestsGiveTheSameFrames) {
    SensorModel a, b;
    // 450 frames cover more than two periods of the walk, so a difference that builds up slowly,
    // or starts after the first turn, is caught too.
    for (int i = 0; i < 450; ++i) {
        const Reply ra = Ask(a, frame::CMD_RUN), rb = Ask(b, frame::CMD_RUN);
        ASSERT_EQ(ra.bytes, rb.bytes) << "frame " << i;
    }
}

TEST(RunFrame, EvalModeAndSlopeChooseMeasuredValueAndLength) {
    struct Case {
        std::uint16_t evalMode;
        std::uint16_t measValue; // at n = 0: edges 113 and 240
        std::uint32_t length;    // um-Slope 2048, um-Slope-Width 3072
    };
    // The modes pick the left edge, the right edge, the width and, for 3 and 4, the centre, (113 +
    // 240) / 2 cut to 176. The slopes are 2.0 and 3.0: positions use the first, 113 * 2 = 226, and
    // the width uses the second, 127 * 3 = 381.
    const Case cases[] = {{0, 113, 226}, {1, 240, 480}, {2, 127, 381}, {3, 176, 352}, {4, 176, 352}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.evalMode);
        SensorModel model;
        ParamFrame p0 = sim::DefaultPara0();
        p0[sim::P0_EVAL_MODE] = c.evalMode;
        ParamFrame p1 = sim::DefaultPara1();
        p1[sim::P1_SLOPE_LO] = 2048;
        p1[sim::P1_SLOPE_WIDTH_LO] = 3072;
        // The frames go to RAM, since the measurement follows the RAM copy. Each write replaces a
        // whole frame, which is why both start from the defaults.
        Ask(model, frame::CMD_WRITE_RAM, 0, p0);
        Ask(model, frame::CMD_WRITE_RAM, 1, p1);
        const Decoded d = Decode(Ask(model, frame::CMD_RUN));
        EXPECT_EQ(d.words[2], c.measValue);
        // The length is spread over two words, low word first.
        EXPECT_EQ(d.words[3] + 65536u * d.words[4], c.length);
    }
}

TEST(RunFrame, EepromParametersDoNotSteerTheMeasurement) {
    SensorModel model;
    ParamFrame p0 = sim::DefaultPara0();
    p0[sim::P0_EVAL_MODE] = 0;
    Ask(model, frame::CMD_WRITE_EEPROM, 0, p0);
    // Eval-Mode 0 in force would report the left edge, 113.
    EXPECT_EQ(Decode(Ask(model, frame::CMD_RUN)).words[2], 240);
}

TEST(RunFrame, WindowAndToleranceModeShapeTheFrame) {
    SensorModel model;
    ParamFrame p0 = sim::DefaultPara0();
    p0[sim::P0_EVAL_BEGIN] = 201;
    p0[sim::P0_EVAL_END] = 601; // span 400, width 50, travel 350
    p0[sim::P0_TEACH_VALUE] = 400;
    ParamFrame p1 = sim::DefaultPara1();
    p1[sim::P1_TOLERANCE_MODE] = 10; // 10 % of the set point
    Ask(model, frame::CMD_WRITE_RAM, 0, p0);
    Ask(model, frame::CMD_WRITE_RAM, 1, p1);
    const Decoded d = Decode(Ask(model, frame::CMD_RUN));
    // 350 / 8 is cut to 43, so the edges are 244 and 294.
    EXPECT_EQ(d.words[0], 201 + 350 / 8);
    EXPECT_EQ(d.words[1], 201 + 350 / 8 + 50);
    // The percentage replaces the tolerance of 100 from parameter frame 0: 400 * 10 / 100 = 40.
    EXPECT_EQ(d.words[6], 40);
    EXPECT_EQ(d.words[13], 2) << "right edge 294 is below 400 - 40";
}

TEST(HeldExtremes, FollowTheMeasurementsAndRestartAfterReset) {
    SensorModel model;
    Decoded d = Decode(RunFrames(model, 51)); // n = 0..50, measured values rise from 240 to 576
    // Word 11 holds the largest and word 12 the smallest measured value since the start or the
    // last reset.
    EXPECT_EQ(d.words[11], 576);
    EXPECT_EQ(d.words[12], 240);
    EXPECT_EQ(Decode(Ask(model, frame::CMD_RESET_MAXMIN)).status, frame::REPLY_GENERIC);
    d = Decode(Ask(model, frame::CMD_RUN)); // n = 51: edges 455 and 582
    EXPECT_EQ(d.words[2], 582);
    // Both extremes equal the first value after the reset. The earlier minimum of 240 must be
    // gone, and no zero may remain as a starting value.
    EXPECT_EQ(d.words[11], 582);
    EXPECT_EQ(d.words[12], 582);
}

TEST(Teach, SetPointBecomesTheValueMeasuredNow) {
    struct Case {
        int runsBefore;
        std::uint16_t taught;
    };
    // No run yet: measurement 0 (right edge 240); after 50 runs the last one was n = 49 (right edge 569).
    const Case cases[] = {{0, 240}, {50, 569}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runsBefore);
        SensorModel model;
        RunFrames(model, c.runsBefore);
        ParamFrame sent = sim::DefaultPara0();
        sent[sim::P0_POWER] = 700;
        // A value that must not survive: the sensor replaces it with its own measurement, while
        // the power from the same frame is kept.
        sent[sim::P0_TEACH_VALUE] = 1;
        // Teach uses the latest measurement and does not take a new one: after 50 runs that is n =
        // 49, not n = 50.
        const Reply r = Ask(model, frame::CMD_TEACH, 0, sent);
        EXPECT_EQ(W(r, 3 + sim::P0_TEACH_VALUE), c.taught) << "the reply carries the new frame";
        EXPECT_EQ(model.ram(0)[sim::P0_TEACH_VALUE], c.taught);
        EXPECT_EQ(model.ram(0)[sim::P0_POWER], 700) << "the frame sent with the teach is taken";
        EXPECT_EQ(model.eeprom(0)[sim::P0_TEACH_VALUE], 512) << "teach works in RAM";
        EXPECT_EQ(Decode(Ask(model, frame::CMD_RUN)).words[5], c.taught) << "run frames report the set point";
    }
}

TEST(Calibration, StartSaveAndExitKeepBothSlopes) {
    SensorModel model;
    // Argument 1 starts the calibration, 2 stores the slopes from the data words and 0 leaves it.
    // The reply words 0 to 3 are the two slopes in force, each with its low word first.
    Decoded d = Decode(Ask(model, frame::CMD_CALIBRATION, 1));
    EXPECT_EQ(d.words[0], 1024);
    EXPECT_EQ(d.words[1], 0);
    EXPECT_EQ(d.words[2], 1024);
    EXPECT_EQ(d.words[3], 0);
    EXPECT_TRUE(model.calibrating());
    // The parameters still say Eval-Mode 1, which would report the right edge; calibration
    // overrides that while it is active.
    EXPECT_EQ(Decode(Ask(model, frame::CMD_RUN)).words[2], 127) << "calibration measures the width";

    // The first slope needs its high word: 0x00012800 is 75776, and 75776 / 1024 = 74. The second
    // is 0x0500, 1280, which means 1.25.
    const ParamFrame slopes = {0x2800, 0x0001, 0x0500, 0x0000};
    d = Decode(Ask(model, frame::CMD_CALIBRATION, 2, slopes));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.words[i], slopes[i]) << "reply word " << i;
        EXPECT_EQ(model.ram(1)[sim::P1_SLOPE_LO + i], slopes[i]) << "RAM word " << i;
        // Storing the slopes changes RAM and leaves EEPROM at the defaults.
        EXPECT_EQ(model.eeprom(1)[sim::P1_SLOPE_LO + i], sim::DefaultPara1()[sim::P1_SLOPE_LO + i]);
    }
    // The nines would show up in the reply, or in the slopes, if exit treated its data words as a
    // save does.
    d = Decode(Ask(model, frame::CMD_CALIBRATION, 0, ParamFrame{9, 9, 9, 9}));
    EXPECT_FALSE(model.calibrating());
    EXPECT_EQ(d.words[0], 0x2800) << "exit reports the values in force, not the data words sent";
    EXPECT_EQ(d.words[1], 0x0001);
}

TEST(ThresholdSave, StoresTheAutoThresholdInRamAndEeprom) {
    SensorModel model;
    // The threshold travels in the argument and the curve switch in data word 0. Unlike teach and
    // the calibration save, this command writes both memories.
    Ask(model, frame::CMD_SAVE_AUTO_VTHD, 85, ParamFrame{2});
    EXPECT_EQ(model.ram(1)[sim::P1_VIDEO_THD_AUTO], 85);
    EXPECT_EQ(model.eeprom(1)[sim::P1_VIDEO_THD_AUTO], 85);
    EXPECT_EQ(model.curveSwitch(), 2);
}

TEST(Objective, TypeIsKept) {
    SensorModel model;
    Ask(model, frame::CMD_OBJECTIVE, 6);
    EXPECT_EQ(model.objectiveType(), 6);
}

TEST(BaudRateChange, ReplyNamesTheNewRateAndTheParameterFollows) {
    struct Case {
        std::uint16_t index;
        int baud;
        std::uint16_t code;
    };
    // Index 7 is no known rate and falls back to 19200. The parameter then holds the code of that
    // rate, 1, and not the index that was sent.
    const Case cases[] = {{0, 9600, 0}, {2, 38400, 2}, {4, 115200, 4}, {7, 19200, 1}};
    for (const Case& c : cases) {
        SensorModel model;
        const Reply r = Ask(model, frame::CMD_SET_BAUDRATE, c.index);
        // The new rate is handed over beside the reply bytes, so the caller knows what to switch
        // to.
        EXPECT_EQ(r.switchToBaud, c.baud) << "index " << c.index;
        EXPECT_EQ(model.ram(1)[sim::P1_BAUD_INDEX], c.code);
    }
}

TEST(VideoBlock, ProfileShowsTheObjectShadowBetweenTheEdges) {
    SensorModel model; // family 1, 1024 pixels: a video point every 4 pixels, full scale 1024
    // The argument is the first point and data word 0 chooses the curve: 0 is the video profile,
    // while 1 and 2 are used for the threshold curve below.
    const Reply r = Ask(model, frame::CMD_VIDEO_BLOCK, 0, ParamFrame{0});
    ASSERT_EQ(r.bytes.size(), 128u);
    // Measurement 0 has its edges at 113 and 240: points 29 (116) to 60 (240) lie in the shadow.
    const std::pair<int, std::uint16_t> expected[] = {{0, 704}, {8, 768}, {15, 824}, {28, 800}, {29, 64},
                                                      {45, 64}, {60, 64}, {61, 808}, {63, 824}};
    for (const auto& [point, value] : expected)
        EXPECT_EQ(W(r, point), value) << "point " << point;
}

TEST(VideoBlock, ArgumentIsTheFirstPointOfTheBlock) {
    SensorModel model;
    const Reply r = Ask(model, frame::CMD_VIDEO_BLOCK, 192, ParamFrame{0});
    // A block holds 64 points, so 192 is the last of the four blocks that make up 256 points.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(W(r, i), model.VideoWord(192 + static_cast<std::uint32_t>(i), 0)) << "word " << i;
    EXPECT_EQ(W(r, 0), 704) << "point 192 is background";
}

TEST(VideoBlock, ShadowFollowsTheLastRunFrame) {
    SensorModel model;
    RunFrames(model, 101); // last n = 100: edges 785 and 912, points 197 (788) to 228 (912)
    const Reply r = Ask(model, frame::CMD_VIDEO_BLOCK, 192, ParamFrame{0});
    // The words of the block are points 192 + index. Word 4 is pixel 784, one short of the edge at
    // 785, and word 37 is pixel 916, past 912. The shadow therefore runs from word 5 to word 36.
    EXPECT_NE(W(r, 4), 64);
    EXPECT_EQ(W(r, 5), 64);
    EXPECT_EQ(W(r, 36), 64);
    EXPECT_NE(W(r, 37), 64);
}

TEST(VideoBlock, ThresholdCurveFollowsTheThresholdMode) {
    SensorModel model;
    Reply r = Ask(model, frame::CMD_VIDEO_BLOCK, 0, ParamFrame{1});
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(W(r, i), 409) << "FIXED: 1024 * 40 / 100";
    ParamFrame p0 = sim::DefaultPara0();
    // Changes the threshold mode from fixed to automatic through RAM, as the tool would.
    p0[sim::P0_VIDEO_THD_MODE] = 1;
    Ask(model, frame::CMD_WRITE_RAM, 0, p0);
    r = Ask(model, frame::CMD_VIDEO_BLOCK, 0, ParamFrame{2});
    // Integer division cuts both results: 704 gives 492 and 808 gives 565.
    EXPECT_EQ(W(r, 0), 704 * 70 / 100) << "AUTO: background * Video-Thd-Auto / 100";
    // Point 29 lies in the shadow, where the video value is 64. A threshold taken from that would
    // be 44 and would follow the object down.
    EXPECT_EQ(W(r, 29), 808 * 70 / 100) << "the curve ignores the shadow";
}

TEST(VideoBlock, PointsAndFullScaleFollowTheHardware) {
    struct Case {
        std::uint16_t family, scaleWord, maxPixel;
        int points;
        std::uint16_t fullScale;
        std::uint32_t pixelOfPoint10;
    };
    // The pixel of a point is its number times the step. Family 2 has 512 points, 8192 / 512 = 16,
    // so point 10 is pixel 160; family 1 with 2048 pixels has step 8, giving 80. The last row has
    // an unlisted count of 1000 pixels and falls back to step 4. Full scale follows the same
    // family rules as the profile table.
    const Case cases[] = {
        {1, 1024, 1024, 256, 1024, 40}, {1, 512, 2048, 256, 256, 80},   {2, 1024, 8192, 512, 1024, 160},
        {2, 256, 8192, 512, 256, 160},  {4, 512, 4096, 256, 1024, 160}, {4, 256, 16384, 256, 256, 320},
        {7, 256, 1000, 256, 1024, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " scale " << c.scaleWord);
        sim::SensorConfig config;
        config.hw.family = c.family;
        config.hw.scaleWord = c.scaleWord;
        config.hw.maxPixel = c.maxPixel;
        const SensorModel model(config);
        EXPECT_EQ(model.VideoPointCount(), c.points);
        EXPECT_EQ(model.VideoFullScale(), c.fullScale);
        EXPECT_EQ(model.VideoPointPixel(10), c.pixelOfPoint10);
        // Point 0 is background at three quarters of full scale less a sixteenth: 768 - 64 = 704
        // for 1024, and 192 - 16 = 176 for 256.
        EXPECT_EQ(model.VideoWord(0, 0), c.fullScale * 3 / 4 - c.fullScale / 16);
    }
}

TEST(ReplyFaults, ShapeTheBytesTheToolReceives) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*setup)(sim::SensorConfig&);
        std::uint16_t code;
        std::size_t size;
        int firstReplyCode; // word 1 of the first frame, -1 when not a frame
    };
    // The stray frame is put in front of the block, 36 + 128 = 164 bytes, so a reader that expects
    // video first meets a run header. answerBytes lengthens sensor frames and leaves the video
    // block at 128.
    const Case cases[] = {
        {"frames padded to 40", [](sim::SensorConfig& c) { c.answerBytes = 40; }, frame::CMD_RUN, 40, 8},
        {"padding spares raw replies", [](sim::SensorConfig& c) { c.answerBytes = 40; },
         frame::CMD_VIDEO_BLOCK, 128, -1},
        {"short video block", [](sim::SensorConfig& c) { c.blockBytes = 100; }, frame::CMD_VIDEO_BLOCK, 100,
         -1},
        {"stray run frame before block", [](sim::SensorConfig& c) { c.strayBeforeBlock = true; },
         frame::CMD_VIDEO_BLOCK, 164, 8},
        {"run frame for a parameter read", [](sim::SensorConfig& c) { c.runReplyToRead = true; },
         frame::CMD_READ_RAM, 36, 8},
        {"run frame for an EEPROM read", [](sim::SensorConfig& c) { c.runReplyToRead = true; },
         frame::CMD_READ_EEPROM, 36, 8},
        {"another word 1 for a parameter read", [](sim::SensorConfig& c) { c.readReplyWord1 = 0; },
         frame::CMD_READ_RAM, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SensorConfig config;
        c.setup(config);
        SensorModel model(config);
        const Reply r = Ask(model, c.code);
        ASSERT_EQ(r.bytes.size(), c.size);
        // With -1 the reply starts with video data, where word 1 is a point and no reply code.
        if (c.firstReplyCode >= 0) {
            EXPECT_EQ(W(r, 1), c.firstReplyCode);
        }
        // The condition on the code limits this to the padded run frame, whose bytes 36 to 39 must
        // be zero. For the other rows the loop does not start.
        for (std::size_t i = 36; c.code == frame::CMD_RUN && i < r.bytes.size(); ++i)
            EXPECT_EQ(r.bytes[i], 0);
    }
}

TEST(RecordFrame, CarriesTheSampleInRecorderOrder) {
    // The decoder accepts both codes as a record reply.
    for (std::uint16_t code : {std::uint16_t{18}, std::uint16_t{19}}) {
        sim::SensorConfig config;
        config.recordCode = code;
        SensorModel model(config);
        const Reply asked = Ask(model, frame::CMD_RECORD);
        // Asked and unasked records draw on the same counter, so this one is measurement 1 and the
        // count ends at 2. The order of the two calls therefore matters.
        const Reply unasked = model.UnsolicitedRecord();
        EXPECT_EQ(W(asked, 1), code);
        const Decoded a = Decode(asked), u = Decode(unasked);
        EXPECT_EQ(a.status, frame::REPLY_RECORD);
        EXPECT_EQ(u.status, frame::REPLY_RECORD);
        // Measurement 0 then 1: right edge 240 then 246 (Eval-Mode 1), edges 113/240 then 119/246.
        EXPECT_EQ(a.words[0], 240);
        // The edges follow the measured value here, whereas a run frame starts with them. The edge
        // count is word 5 instead of word 7; the sequence number is word 14 in both.
        EXPECT_EQ(a.words[1], 113);
        EXPECT_EQ(a.words[2], 240);
        EXPECT_EQ(a.words[3], 240);
        EXPECT_EQ(a.words[5], 2);
        EXPECT_EQ(a.words[14], 0);
        EXPECT_EQ(u.words[0], 246);
        EXPECT_EQ(u.words[1], 119);
        EXPECT_EQ(u.words[14], 1);
        EXPECT_EQ(model.measurementCount(), 2u);
    }
}

std::vector<std::uint8_t> FrameBytes(std::uint16_t code) {
    // The data words are not zero, so the frame has a payload that would show lost or moved bytes.
    const Frame f = Request(code, 0, ParamFrame{1, 2, 3});
    return {f.begin(), f.end()};
}

TEST(FrameSplitter, FindsRequestsAndDropsWhatPrecedesTheMarker) {
    const std::vector<std::uint8_t> echo = FrameBytes(frame::CMD_ECHO);
    const std::vector<std::uint8_t> run = FrameBytes(frame::CMD_RUN);
    auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // skipped counts the bytes given up as noise, and pending those kept because they may still
    // become a frame.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        std::vector<std::uint16_t> codes;
        std::size_t skipped;
        std::size_t pending;
    };
    // The awkward rows have noise that looks like part of the marker. A lone 00 or 55 in front
    // must be dropped without taking the real frame's first byte along, yet a 00 at the very end
    // has to be kept, since the rest may come with the next read.
    const Case cases[] = {
        {"one frame", echo, {frame::CMD_ECHO}, 0, 0},
        {"two frames back to back", join({echo, run}), {frame::CMD_ECHO, frame::CMD_RUN}, 0, 0},
        {"noise in front", join({{0x01, 0x02, 0x03}, echo}), {frame::CMD_ECHO}, 3, 0},
        {"a lone 00 in front", join({{0x00}, echo}), {frame::CMD_ECHO}, 1, 0},
        {"a 55 in front", join({{0x55}, echo}), {frame::CMD_ECHO}, 1, 0},
        {"half a frame waits", {echo.begin(), echo.begin() + 20}, {}, 0, 20},
        {"a trailing 00 may start a frame", join({echo, {0x00}}), {frame::CMD_ECHO}, 0, 1},
        {"noise between frames", join({echo, {0xFF, 0xAA}, run}), {frame::CMD_ECHO, frame::CMD_RUN}, 2, 0},
        {"noise only", {0x12, 0x34, 0x56}, {}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FrameSplitter splitter;
        splitter.Feed(c.input.data(), c.input.size());
        std::vector<std::uint16_t> codes;
        // One Feed can hold several frames, so Next is called until it returns nothing.
        while (auto f = splitter.Next())
            codes.push_back(frame::WordAt(f->data(), 1));
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(splitter.TakeSkipped().size(), c.skipped);
        EXPECT_EQ(splitter.pending(), c.pending);
    }
}

TEST(FrameSplitter, FrameSplitAcrossReadsIsJoined) {
    const std::vector<std::uint8_t> echo = FrameBytes(frame::CMD_ECHO);
    sim::FrameSplitter splitter;
    // The first read ends after a single byte, inside the marker, so the search must remember it.
    // The second brings the total to 31 of 36 bytes, still not enough for a frame.
    splitter.Feed(echo.data(), 1);
    EXPECT_FALSE(splitter.Next());
    splitter.Feed(echo.data() + 1, 30);
    EXPECT_FALSE(splitter.Next());
    splitter.Feed(echo.data() + 31, 5);
    const auto f = splitter.Next();
    ASSERT_TRUE(f);
    EXPECT_TRUE(std::equal(f->begin(), f->end(), echo.begin()));
    // The waiting bytes belonged to the frame and must not be reported as noise as well.
    EXPECT_TRUE(splitter.TakeSkipped().empty());
}

// Noise on an answer: where it sits decides what a 36-byte read takes, so the answer's own bytes must
// stay whole and in order around it, and the same seed must give the same line.
TEST(AnswerNoise, KeepsTheAnswerWholeAroundTheNoise) {
    const std::vector<std::uint8_t> answer = FrameBytes(frame::CMD_RUN);
    struct Case {
        const char* name;
        sim::AnswerNoise noise;
        std::size_t before; // noise bytes in front
        int insideAt;       // where the inside noise starts in the answer (-1: anywhere strictly inside)
    };
    // The noise values are the number of bytes in front, the number inside and the place inside. A
    // place of -1 means random, and one beyond the 36 bytes is moved to the end.
    const Case cases[] = {
        {"no noise", {}, 0, 0},
        {"bytes in front only", {7, 0, -1}, 7, 0},
        {"inside at a fixed byte", {0, 5, 2}, 0, 2},
        {"inside at the payload's end", {0, 3, 34}, 0, 34},
        {"a place beyond the answer is its end", {0, 4, 99}, 0, 36},
        {"inside at a random place", {0, 6, -1}, 0, -1},
        {"in front and inside", {2, 3, 10}, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t seed = 1; seed <= 50; ++seed) {
            std::mt19937 rng(seed);
            const std::vector<std::uint8_t> out = sim::AddNoise(answer, c.noise, rng);
            ASSERT_EQ(out.size(), answer.size() + c.before + static_cast<std::size_t>(c.noise.inside));
            // A second generator is needed because the first has already advanced.
            std::mt19937 again(seed);
            EXPECT_EQ(sim::AddNoise(answer, c.noise, again), out) << "seeded";
            // The answer is what remains once the noise is taken out at the place it went.
            std::vector<std::size_t> places;
            // Lists where the inside noise may have gone: place 0 if there is none, the fixed
            // place if one is given, otherwise the 35 places strictly inside the answer.
            if (c.noise.inside == 0 || c.insideAt >= 0)
                places.push_back(c.noise.inside == 0 ? 0 : static_cast<std::size_t>(c.insideAt));
            else
                for (std::size_t p = 1; p < answer.size(); ++p)
                    places.push_back(p);
            bool whole = false;
            for (std::size_t p : places) {
                std::vector<std::uint8_t> rest(out.begin() + static_cast<std::ptrdiff_t>(c.before),
                                               out.end());
                // Takes the noise out again at the assumed place; without inside noise this
                // removes nothing. One place that restores the answer is enough, since the random
                // place is not reported by AddNoise.
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(p),
                           rest.begin() + static_cast<std::ptrdiff_t>(p) + c.noise.inside);
                whole = whole || rest == answer;
            }
            EXPECT_TRUE(whole) << "seed " << seed;
        }
    }
    // Without inside noise the bytes in front are the ones the simulator always sent for that seed.
    std::mt19937 rng(4), plain(4);
    const std::vector<std::uint8_t> out = sim::AddNoise(answer, {5, 0, -1}, rng);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(plain() & 0xFF));
    // Random places spread over the whole answer, never its very start or end.
    std::set<std::size_t> seen;
    std::mt19937 spread(9);
    for (int i = 0; i < 2000; ++i) {
        const std::vector<std::uint8_t> noisy = sim::AddNoise(answer, {0, 1, -1}, spread);
        std::size_t p = 0;
        // Finds the noise byte as the first difference from the answer. A noise byte equal to the
        // one it is put before moves the place found further back, so the spread is judged by a
        // minimum count and not by an exact set.
        while (p < answer.size() && noisy[p] == answer[p])
            ++p;
        seen.insert(p);
    }
    EXPECT_EQ(seen.count(0), 0u);
    // There are 35 places inside the answer, so more than 30 shows that the choice is not confined
    // to one part.
    EXPECT_GT(seen.size(), 30u);
}

TEST(LineClock, AnswersWaitForBothDirectionsOfTheLine) {
    using namespace std::chrono;
    // A byte takes ten bits on the line, with its start and stop bit: 36 * 10 / 9600 = 37.5 ms and
    // 72 * 10 / 115200 = 6.25 ms.
    EXPECT_EQ(sim::WireTime(36, 9600), duration_cast<sim::Clock::duration>(microseconds(37500)));
    EXPECT_EQ(sim::WireTime(72, 115200), duration_cast<sim::Clock::duration>(microseconds(6250)));

    const sim::Clock::time_point t0{seconds(100)};
    sim::LineClock line;
    const auto arrived = line.RequestArrived(t0, 36, 9600);
    EXPECT_EQ(arrived - t0, microseconds(37500));
    // The request and its answer each need 37.5 ms, one after the other.
    EXPECT_EQ(line.AnswerDelivered(arrived, 36, 9600) - t0, microseconds(75000));
    // A second request written at the same moment queues behind the first on the wire, and its
    // answer behind the first answer.
    const auto second = line.RequestArrived(t0, 36, 9600);
    EXPECT_EQ(second - t0, microseconds(75000));
    // The second request is complete at 75 ms, just when the first answer ends. Its own answer
    // then adds the time of 128 bytes, about 133.3 ms, which is no whole number of microseconds
    // and so is taken from WireTime.
    EXPECT_EQ(line.AnswerDelivered(second, 128, 9600) - t0, microseconds(75000) + sim::WireTime(128, 9600));

    sim::LineClock instant;
    // Switched off, the clock returns the times it is given, so answers go out without a delay.
    instant.setEnabled(false);
    EXPECT_EQ(instant.RequestArrived(t0, 36, 9600), t0);
    EXPECT_EQ(instant.AnswerDelivered(t0, 36, 9600), t0);
}

TEST(Options, CommandLineSetsHardwareFaultsAndPaths) {
    // Covers both ways to give a value, as the next argument and behind an equals sign, and
    // switches that take none. The firmware text is a single argument although it contains blanks.
    const char* argv[] = {"sim",
                          "--link",
                          "/tmp/x",
                          "--log=/tmp/l",
                          "--baud",
                          "38400",
                          "--no-line-time",
                          "--family",
                          "4",
                          "--model-code",
                          "10522",
                          "--max-pixel",
                          "4096",
                          "--firmware-version",
                          "318",
                          "--scale-word",
                          "256",
                          "--hw-code",
                          "11",
                          "--hw-word",
                          "15=7",
                          "--firmware-text",
                          "KORVA-DUO x y",
                          "--echo-sync",
                          "word1",
                          "--silent",
                          "--answer-bytes",
                          "40",
                          "--late-ms",
                          "250",
                          "--stop-after",
                          "3",
                          "--garbage",
                          "5",
                          "--garbage-inside",
                          "3",
                          "--garbage-inside-at",
                          "12",
                          "--garbage-between",
                          "9",
                          "--short-block",
                          "100",
                          "--stray-before-block",
                          "--run-reply-to-read",
                          "--ignore-tool-baud",
                          "--unsolicited-record-ms",
                          "20"};
    sim::Options o;
    std::string error;
    ASSERT_TRUE(sim::ParseCommandLine(static_cast<int>(std::size(argv)), argv, o, error)) << error;
    EXPECT_EQ(o.link, "/tmp/x");
    EXPECT_EQ(o.log, "/tmp/l");
    EXPECT_EQ(o.baud, 38400);
    EXPECT_FALSE(o.lineTime);
    EXPECT_TRUE(o.ignoreToolBaud);
    EXPECT_EQ(o.sensor.hw.family, 4);
    EXPECT_EQ(o.sensor.hw.modelCode, 10522);
    EXPECT_EQ(o.sensor.hw.maxPixel, 4096);
    EXPECT_EQ(o.sensor.hw.firmwareVersion, 318);
    EXPECT_EQ(o.sensor.hw.scaleWord, 256);
    EXPECT_EQ(o.sensor.hw.replyCode, 11);
    // "15=7" is split into a word index and its value, the same pair form that the hardware reply
    // test sets directly.
    ASSERT_EQ(o.sensor.hw.overrides.size(), 1u);
    EXPECT_EQ(o.sensor.hw.overrides[0], (std::pair<int, std::uint16_t>{15, 7}));
    EXPECT_EQ(o.sensor.firmwareText, "KORVA-DUO x y");
    EXPECT_EQ(o.sensor.echoSync, sim::EchoSync::Word1);
    EXPECT_EQ(o.sensor.answerBytes, 40);
    EXPECT_EQ(o.sensor.blockBytes, 100u);
    EXPECT_TRUE(o.sensor.strayBeforeBlock);
    EXPECT_TRUE(o.sensor.runReplyToRead);
    EXPECT_TRUE(o.faults.silent);
    EXPECT_EQ(o.faults.lateMs, 250);
    EXPECT_EQ(o.faults.stopAfter, 3);
    EXPECT_EQ(o.faults.garbage, 5);
    EXPECT_EQ(o.faults.garbageInside, 3);
    EXPECT_EQ(o.faults.garbageInsideAt, 12);
    EXPECT_EQ(o.faults.garbageBetween, 9);
    EXPECT_EQ(o.faults.unsolicitedRecordMs, 20);
}

TEST(Options, BadCommandLinesAreRefused) {
    // Apart from the first two rows the link is given, so the refusal comes from the option under
    // test. The limits are checked just outside: 70000 is above 65535, and word 18 is one past the
    // last word, 17, of a frame.
    const std::vector<std::vector<const char*>> cases = {
        {"sim"},                                        // no link
        {"sim", "--link"},                              // link without value
        {"sim", "--link", "x", "--bogus", "1"},         // unknown option
        {"sim", "--link", "x", "--baud", "fast"},       // not a number
        {"sim", "--link", "x", "--family", "70000"},    // beyond 16 bits
        {"sim", "--link", "x", "--echo-sync", "word2"}, // unknown choice
        {"sim", "--link", "x", "--hw-word", "18=1"},    // no such word
        {"sim", "--link", "x", "--late-ms", "-5"},      // negative delay
        {"sim", "--link", "x", "stray"},                // not an option
    };
    for (const auto& argv : cases) {
        sim::Options o;
        std::string error;
        EXPECT_FALSE(sim::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error))
            << argv.back();
        // A refusal has to come with a message, not just with false.
        EXPECT_FALSE(error.empty());
    }
}

TEST(Options, ControlLinesChangeSettingsAtRunTime) {
    struct Case {
        const char* line;
        bool ok;
        const char* name;
    };
    // Control lines share the option names of the command line but lack the dashes, and switches
    // need a value such as 1. Blanks around the value and a trailing CR are dropped, while blanks
    // inside the firmware text stay. The link can be set at the start but not changed here.
    const Case cases[] = {
        {"silent 1", true, "silent"},
        {"late-ms 120", true, "late-ms"},
        {"stop-after 2", true, "stop-after"},
        {"firmware-version 309\r", true, "firmware-version"},
        {"answer-bytes 40", true, "answer-bytes"},
        {"garbage-inside 4", true, "garbage-inside"},
        {"garbage-inside-at -2", false, "garbage-inside-at"},
        {"firmware-text KORVA-MX 1 2", true, "firmware-text"},
        {"  echo-sync   none  ", true, "echo-sync"},
        {"silent yes", false, "silent"},
        {"link /tmp/other", false, "link"},
        {"frobnicate 1", false, "frobnicate"},
        {"", false, ""},
    };
    // One set of options serves all rows, so the checks at the end also show that a refused line
    // leaves earlier settings alone.
    sim::Options o;
    for (const Case& c : cases) {
        std::string name, error;
        EXPECT_EQ(sim::ApplyControlLine(c.line, o, name, error), c.ok) << c.line << ": " << error;
        // The name is reported for refused lines too, so a message can say which setting was
        // meant; for an empty line it is empty.
        EXPECT_EQ(name, c.name);
    }
    // Still on from the first row: "silent yes" was refused and did not turn it off.
    EXPECT_TRUE(o.faults.silent);
    EXPECT_EQ(o.faults.lateMs, 120);
    EXPECT_EQ(o.faults.stopAfter, 2);
    EXPECT_EQ(o.sensor.hw.firmwareVersion, 309);
    EXPECT_EQ(o.sensor.answerBytes, 40);
    EXPECT_EQ(o.faults.garbageInside, 4);
    // The refused -2 did not get through; -1, a random place, is still in force.
    EXPECT_EQ(o.faults.garbageInsideAt, -1);
    EXPECT_EQ(o.sensor.firmwareText, "KORVA-MX 1 2");
    EXPECT_EQ(o.sensor.echoSync, sim::EchoSync::None);
}

} // namespace
