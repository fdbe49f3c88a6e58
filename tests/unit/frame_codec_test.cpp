/*
 * Pins down the serial protocol's fixed frame of 18 big-endian words, from encoding a command to
 * accepting and decoding its reply. A reply is first matched to its command through words 0 and 1;
 * word 1 alone then decides which kind it is and from which offset its payload is copied. Most
 * reply tests start from one synthetic frame whose words reveal their own position. The tables for
 * baud rates and port-open results are checked at the end.
 */
#include "core/frame_codec.h"
#include "core/port_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Frame = std::array<std::uint8_t, frame::kFrameBytes>;

// From word 2 on each word holds 100 plus its index, so a copied value tells which offset it came
// from.
Frame ReplyWithCode(std::uint16_t code) {
    Frame f{};
    frame::PutWord(f.data(), 0, 0x1234);
    frame::PutWord(f.data(), 1, code);
    for (int w = 2; w < 18; ++w)
        frame::PutWord(f.data(), w, static_cast<std::uint16_t>(100 + w));
    return f;
}

// Marker 0x0055, command and argument take three words, and fifteen data words complete the 36
// bytes; the last data word, 15, therefore sits in bytes 34 and 35.
TEST(CommandFrame, IsBigEndianMarkerCommandArgumentAndFifteenWords) {
    std::uint16_t data[15];
    for (int i = 0; i < 15; ++i)
        data[i] = static_cast<std::uint16_t>(i + 1);
    Frame f{};
    frame::EncodeCommand(f.data(), frame::CMD_READ_RAM, 1, data);
    const std::vector<std::uint8_t> head(f.begin(), f.begin() + 10);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x00, 0x55, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02}));
    EXPECT_EQ(f[34], 0x00);
    EXPECT_EQ(f[35], 0x0F);
}

TEST(CommandFrame, WordsAboveByteRangeKeepHighByteFirst) {
    std::uint16_t data[15] = {0xABCD};
    Frame f{};
    frame::EncodeCommand(f.data(), frame::CMD_SET_BAUDRATE, 0x0304, data);
    EXPECT_EQ(f[2], 0x00);
    EXPECT_EQ(f[3], 0xBE);
    EXPECT_EQ(f[4], 0x03);
    EXPECT_EQ(f[5], 0x04);
    EXPECT_EQ(f[6], 0xAB);
    EXPECT_EQ(f[7], 0xCD);
}

struct DecodeCase {
    const char* name;
    std::uint16_t code;
    int result;
    int firstByte; // byte of the frame that lands in FrameWords[0]
    // A copy from byte 4 covers words 2 to 17 and fills sixteen entries; one from byte 6 has only
    // fifteen words left, so the last entry stays as it was.
    bool touchesWord15;
};
// GoogleTest finds this overload through the argument type and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(ReplyDecoding, ClassifiesAndCopiesFromTheRightOffset) {
    const DecodeCase& c = GetParam();
    const Frame f = ReplyWithCode(c.code);
    std::uint16_t words[16];
    // The filler differs from the words in the frame, which makes an entry that was not written
    // recognisable.
    std::fill(std::begin(words), std::end(words), 0xEEEE);
    EXPECT_EQ(frame::DecodeReply(f.data(), words), c.result);
    EXPECT_EQ(words[0], frame::WordAt(f.data(), c.firstByte / 2));
    EXPECT_EQ(words[14], frame::WordAt(f.data(), c.firstByte / 2 + 14));
    if (c.touchesWord15)
        EXPECT_EQ(words[15], frame::WordAt(f.data(), 17));
    else
        EXPECT_EQ(words[15], 0xEEEE) << "a generic reply must leave FrameWords[15] alone";
}

// The code is compared over its full 16 bits: 0xFFF8 and 0x0800 each resemble 8 when read as
// negative or with swapped bytes, yet both must come out as generic.
INSTANTIATE_TEST_SUITE_P(Codes, ReplyDecoding,
                         testing::Values(DecodeCase{"record18", 18, frame::REPLY_RECORD, 4, true},
                                         DecodeCase{"record19", 19, frame::REPLY_RECORD, 4, true},
                                         DecodeCase{"run", 8, frame::REPLY_RUN, 4, true},
                                         DecodeCase{"readRam", 2, frame::REPLY_GENERIC, 6, false},
                                         DecodeCase{"hardwareInfo", 10, frame::REPLY_GENERIC, 6, false},
                                         DecodeCase{"zero", 0, frame::REPLY_GENERIC, 6, false},
                                         DecodeCase{"minusOne", 0xFFFF, frame::REPLY_GENERIC, 6, false},
                                         DecodeCase{"minus8IsNotRun", 0xFFF8, frame::REPLY_GENERIC, 6, false},
                                         DecodeCase{"highByteEight", 0x0800, frame::REPLY_GENERIC, 6, false}),
                         [](const testing::TestParamInfo<DecodeCase>& tested) {
                             // GoogleTest builds the test name from this text, so each case name
                             // has to be unique and made of letters and digits.
                             return std::string(tested.param.name);
                         });

TEST(ReplyDecoding, FirstTwoBytesDoNotInfluenceTheResult) {
    // One code for each of the three kinds of result. The explicit type keeps the list from being
    // deduced as int.
    for (std::uint16_t code : {std::uint16_t{8}, std::uint16_t{18}, std::uint16_t{2}}) {
        Frame a = ReplyWithCode(code);
        Frame b = a;
        b[0] = 0xFF;
        b[1] = 0xAA;
        std::uint16_t wa[16] = {}, wb[16] = {};
        EXPECT_EQ(frame::DecodeReply(a.data(), wa), frame::DecodeReply(b.data(), wb));
        EXPECT_TRUE(std::equal(std::begin(wa), std::end(wa), std::begin(wb)));
    }
}

// Any one of three matches is enough: 0x00AA in word 0, 0x00AA in word 1, or the command's own
// code in word 1. Words are compared whole, so 0xAA00 does not count as the sync word, and with
// 0x00AA in word 0 even another command's code is taken.
TEST(ReplyAcceptance, TheSyncWordInWordZeroOrOneOrTheCommandsEchoAnswersIt) {
    struct Case {
        const char* name;
        std::uint16_t word0;
        std::uint16_t word1;
        bool taken;
    };
    const Case cases[] = {
        {"sync and echo", 0x00AA, frame::CMD_READ_RAM, true},
        {"sync in word 0, another code in word 1", 0x00AA, 0x0000, true},
        {"sync in word 0, the code of another command", 0x00AA, frame::CMD_READ_EEPROM, true},
        {"sync in word 1 only", 0x0000, 0x00AA, true},
        {"echo without sync", 0x1234, frame::CMD_READ_RAM, true},
        {"echo beside the sync word with its bytes swapped", 0xAA00, frame::CMD_READ_RAM, true},
        {"neither sync nor echo", 0x1234, 0x0007, false},
        {"sync word with its bytes swapped in both words", 0xAA00, 0xAA00, false},
        {"sync byte in the high half of word 0 and no echo", 0xAA55, 0x0001, false},
        {"zeros", 0x0000, 0x0000, false},
    };
    for (const Case& c : cases) {
        Frame f = ReplyWithCode(c.word1);
        frame::PutWord(f.data(), 0, c.word0);
        EXPECT_EQ(frame::IsReplyTo(f.data(), frame::CMD_READ_RAM), c.taken) << c.name;
    }
}

// Index 5 and above fall back to 19200, the same rate as index 1, so the rate alone does not show
// whether the index was valid.
TEST(BaudTable, KnownIndicesAndFallback) {
    const std::pair<int, int> cases[] = {{0, 9600},   {1, 19200}, {2, 38400}, {3, 57600},
                                         {4, 115200}, {5, 19200}, {7, 19200}, {65535, 19200}};
    for (auto [index, baud] : cases)
        EXPECT_EQ(BaudRateForIndex(static_cast<std::uint16_t>(index)), baud) << "index " << index;
}

// Any code from 0 upwards in the table reads as success, not just 0. The unlisted code -100 gets
// the same general text as -5.
TEST(OpenResultTexts, EveryCodeOfTheTable) {
    const std::pair<int, const char*> cases[] = {
        {0, "RS232-Init successful!"},
        {5, "RS232-Init successful!"},
        {-1, "Unknown system error"},
        {-2, "Invalid port number"},
        {-3, "Port is not open"},
        {-4, "Unknown I/0 error"},
        {-5, "RS-232 error!"},
        {-6, "No serial port found"},
        {-7, "Cannot open port"},
        {-13, "Invalid parameter"},
        {-99, "Timeout"},
        {-100, "RS-232 error!"},
    };
    for (auto [code, text] : cases)
        EXPECT_STREQ(OpenResultText(code), text) << "code " << code;
}

} // namespace
