/*
 * Pins down the Telnet layer byte by byte, from the stream decoder through the encoders to the
 * option negotiation built on them. Decoder cases feed one stream in pieces and compare the
 * collected data and events. Session cases call Start first, because the right answer to a
 * server's request depends on what the session has already asked for. Expected bytes are written
 * out in full, so a change in the order of requests fails here even if a server would accept it.
 */
#include "core/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using telnet::Bytes;
using telnet::Event;
using Kind = telnet::Event::Kind;
constexpr std::uint8_t IAC = telnet::IAC;

// One stream and what must come out of it. The chunk borders are part of the case: the decoder has
// to carry a half-read command from one Feed to the next.
struct DecodeCase {
    const char* name;
    std::vector<Bytes> chunks; // arriving one after the other
    Bytes data;
    std::vector<Event> events;
};

class TelnetDecoder : public testing::TestWithParam<DecodeCase> {};

// Data and commands come apart wherever the packets split them.
TEST_P(TelnetDecoder, SplitsDataFromCommands) {
    const DecodeCase& c = GetParam();
    telnet::Decoder d;
    Bytes data;
    std::vector<Event> events;
    // One decoder and the same two containers serve all chunks, so the comparison below covers the
    // output of the whole stream, not of the last packet.
    for (const Bytes& chunk : c.chunks)
        d.Feed(chunk.data(), chunk.size(), data, events);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(events, c.events);
}

// Its 70 payload bytes are more than the decoder accepts, so no event may appear. The 0x42 after
// the end mark shows that decoding returns to plain data after the drop.
const Bytes kLongSub = [] {
    Bytes b = {IAC, telnet::SB, 44};
    b.insert(b.end(), 70, 0x11);
    b.insert(b.end(), {IAC, telnet::SE, 0x42});
    return b;
}();

// In BaudReplySplitInsideItsValue the value bytes 00 00 4B 00 (19200) arrive over three chunks,
// and the closing IAC and SE are split as well; still one event results, with 0x55 and 0x66 as
// data around it. The case name becomes part of the test name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetDecoder,
    testing::Values(
        DecodeCase{"PlainData", {{0x00, 0x55, 0x00, 0x08}}, {0x00, 0x55, 0x00, 0x08}, {}},
        DecodeCase{"DoubledFFIsOneDataByte", {{0x01, IAC, IAC, 0x02}}, {0x01, 0xFF, 0x02}, {}},
        DecodeCase{"DoubledFFSplitAcrossPackets", {{0x01, IAC}, {IAC, 0x02}}, {0x01, 0xFF, 0x02}, {}},
        DecodeCase{"NegotiationSplitByteByByte",
                   {{0x07, IAC}, {telnet::WILL}, {44}, {0x08}},
                   {0x07, 0x08},
                   {{Kind::Will, 44, {}}}},
        DecodeCase{"AllFourVerbs",
                   {{IAC, telnet::WILL, 1, IAC, telnet::WONT, 2, IAC, telnet::DO, 3, IAC, telnet::DONT, 4}},
                   {},
                   {{Kind::Will, 1, {}}, {Kind::Wont, 2, {}}, {Kind::Do, 3, {}}, {Kind::Dont, 4, {}}}},
        DecodeCase{"BaudReplySplitInsideItsValue",
                   {{0x55, IAC, telnet::SB, 44, 101, 0x00}, {0x00, 0x4B}, {0x00, IAC}, {telnet::SE, 0x66}},
                   {0x55, 0x66},
                   {{Kind::Subnegotiation, 44, {101, 0x00, 0x00, 0x4B, 0x00}}}},
        DecodeCase{"DoubledFFInsideASubnegotiation",
                   {{IAC, telnet::SB, 44, 101, 0x00, 0x00, 0x01, IAC, IAC, IAC, telnet::SE}},
                   {},
                   {{Kind::Subnegotiation, 44, {101, 0x00, 0x00, 0x01, 0xFF}}}},
        DecodeCase{"OverlongSubnegotiationIsDropped", {kLongSub}, {0x42}, {}},
        DecodeCase{"CommandInsideASubnegotiationEndsIt",
                   {{IAC, telnet::SB, 44, 1, 2, IAC, telnet::WILL, 3, 0x09}},
                   {0x09},
                   {{Kind::Will, 3, {}}}},
        DecodeCase{"EmptySubnegotiationIsNothing", {{IAC, telnet::SB, IAC, telnet::SE, 0x01}}, {0x01}, {}},
        DecodeCase{"OtherCommandsAreReported",
                   {{IAC, 241, 0x01, IAC, 249}},
                   {0x01},
                   {{Kind::Command, 241, {}}, {Kind::Command, 249, {}}}}),
    [](const testing::TestParamInfo<DecodeCase>& p) { return std::string(p.param.name); });

TEST(TelnetEncoding, DataAndComPortRequestsDoubleEveryFF) {
    const Bytes data = {0x00, 0xFF, 0x55, 0xFF, 0xFF};
    Bytes out;
    telnet::AppendEscaped(data.data(), data.size(), out);
    EXPECT_EQ(out, (Bytes{0x00, 0xFF, 0xFF, 0x55, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 511 is 00 00 01 FF as four bytes, high byte first. Its last byte equals IAC and has to be
    // doubled, or the receiver would take it for the start of a command.
    EXPECT_EQ(telnet::SetBaudRate(511),
              (Bytes{IAC, telnet::SB, 44, 1, 0, 0, 1, 0xFF, 0xFF, IAC, telnet::SE}));
    EXPECT_EQ(telnet::LineSettings8N1(19200),
              (Bytes{IAC, telnet::SB, 44, 1, 0x00, 0x00, 0x4B,       0x00, IAC, telnet::SE, // 19200
                     IAC, telnet::SB, 44, 2, 8,    IAC,  telnet::SE,                        // 8 data bits
                     IAC, telnet::SB, 44, 3, 1,    IAC,  telnet::SE,                        // no parity
                     IAC, telnet::SB, 44, 4, 1,    IAC,  telnet::SE,                        // one stop bit
                     IAC, telnet::SB, 44, 5, 1,    IAC,  telnet::SE}));                     // no flow control
}

TEST(TelnetEncoding, EscapedDataDecodesToItselfWhereverItIsSplit) {
    Bytes data;
    // Every third byte is 0xFF, 100 of the 300, so the escaped stream is 400 bytes long and
    // repeats its layout every four bytes.
    for (int i = 0; i < 300; ++i)
        data.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0xFF : i));
    Bytes wire;
    telnet::AppendEscaped(data.data(), data.size(), wire);
    // Steps of 7 against that four-byte layout reach every position in it, including the gap
    // inside a doubled pair, as at split 21. Split 0 makes the first Feed an empty one.
    for (std::size_t split = 0; split <= wire.size(); split += 7) {
        telnet::Decoder d;
        Bytes got;
        std::vector<Event> events;
        d.Feed(wire.data(), split, got, events);
        d.Feed(wire.data() + split, wire.size() - split, got, events);
        EXPECT_EQ(got, data) << "split at " << split;
        EXPECT_TRUE(events.empty());
    }
}

// One exchange after the session's opening requests. The reply leaves those requests out, and both
// flags are false while the server has not yet decided on the option.
struct SessionCase {
    const char* name;
    bool comPort;
    Bytes received;
    Bytes reply;
    bool comPortAgreed;
    bool comPortRefused;
};

class TelnetSession : public testing::TestWithParam<SessionCase> {};

// The answers to a server's requests after the session's own; a request that changes nothing gets none.
TEST_P(TelnetSession, AnswersOnlyRequestsThatChangeAnOption) {
    const SessionCase& c = GetParam();
    telnet::Session s(c.comPort);
    // Must come before Feed: it records the requests as pending, so a matching DO or WILL counts
    // as the server's agreement and needs no reply. Its own bytes are checked in a separate test.
    s.Start();
    Bytes data, reply;
    s.Feed(c.received.data(), c.received.size(), data, reply);
    EXPECT_EQ(reply, c.reply);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(s.comPortAgreed(), c.comPortAgreed);
    EXPECT_EQ(s.comPortRefused(), c.comPortRefused);
}

constexpr std::uint8_t WILL = telnet::WILL, WONT = telnet::WONT, DO = telnet::DO, DONT = telnet::DONT;

// In Ser2netGreeting, WILL 3 only confirms the session's DO 3, while DO 3 is a new request and
// gets WILL 3. WILL 1 is turned down with DONT 1, and the following DONT 1 changes nothing. The
// remaining three agree to what Start asked for. Answering such confirmations could make both
// sides reply to each other forever.
INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetSession,
    testing::Values(
        // What ser2net sends on a telnet(rfc2217) accepter as soon as a client connects.
        SessionCase{
            "Ser2netGreeting",
            true,
            {IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 1, IAC, DONT, 1, IAC, DO, 0, IAC, WILL, 0, IAC, DO, 44},
            {IAC, WILL, 3, IAC, DONT, 1},
            true,
            false},
        SessionCase{"RepeatedAgreementsGetNoAnswer",
                    true,
                    {IAC, DO, 0, IAC, DO, 0, IAC, WILL, 0, IAC, WILL, 0, IAC, DO, 44, IAC, DO, 44},
                    {},
                    true,
                    false},
        SessionCase{"ComPortRefused", true, {IAC, DONT, 44}, {}, false, true},
        SessionCase{"ComPortNotOfferedOnARawSession", false, {IAC, DO, 44}, {IAC, WONT, 44}, false, false},
        SessionCase{"UnknownOptionsRefused",
                    true,
                    {IAC, DO, 24, IAC, WILL, 31},
                    {IAC, WONT, 24, IAC, DONT, 31},
                    false,
                    false},
        SessionCase{"BinaryWithdrawnIsAcknowledgedOnce",
                    true,
                    {IAC, WILL, 0, IAC, WONT, 0, IAC, WONT, 0, IAC, DO, 0, IAC, DONT, 0, IAC, DONT, 0},
                    {IAC, DONT, 0, IAC, WONT, 0},
                    false,
                    false}),
    [](const testing::TestParamInfo<SessionCase>& p) { return std::string(p.param.name); });

// A session without the com port option sends the same opening requests, less the final WILL 44.
TEST(TelnetSession, StartsWithBinaryBothWaysAndTheComPortOption) {
    telnet::Session s(true);
    EXPECT_EQ(s.Start(), (Bytes{IAC, WILL, 0, IAC, DO, 0, IAC, DO, 3, IAC, WILL, 44}));
    telnet::Session raw(false);
    EXPECT_EQ(raw.Start(), (Bytes{IAC, WILL, 0, IAC, DO, 0, IAC, DO, 3}));
}

TEST(TelnetSession, CountsTheServersComPortRepliesOnlyOnceTheOptionIsAgreed) {
    telnet::Session s(true);
    s.Start();
    // A well-formed reply that comes before DO 44; it must leave the count at zero.
    const Bytes early = {IAC, telnet::SB, 44, 101, 0, 0, 0x4B, 0, IAC, telnet::SE};
    Bytes data, reply;
    s.Feed(early.data(), early.size(), data, reply);
    EXPECT_EQ(s.replies(telnet::CPC_SET_BAUDRATE), 0);
    // DO 44 comes first, so both replies behind it count. The value 00 01 C2 00 is 115200. Of the
    // three IACs in a row, the first two are one 0xFF data byte and the third opens the next
    // subnegotiation.
    const Bytes agreed = {IAC, DO,   44,         IAC, telnet::SB, 44,   101,  0,
                          1,   0xC2, 0,          IAC, telnet::SE, 0x00, 0xAA, IAC,
                          IAC, IAC,  telnet::SB, 44,  102,        8,    IAC,  telnet::SE};
    s.Feed(agreed.data(), agreed.size(), data, reply);
    EXPECT_EQ(s.replies(telnet::CPC_SET_BAUDRATE), 1);
    EXPECT_EQ(s.replyValue(telnet::CPC_SET_BAUDRATE), 115200u);
    EXPECT_EQ(s.replies(telnet::CPC_SET_DATASIZE), 1);
    EXPECT_EQ(s.replyValue(telnet::CPC_SET_DATASIZE), 8u);
    EXPECT_EQ(data, (Bytes{0x00, 0xAA, 0xFF}));
}

} // namespace
