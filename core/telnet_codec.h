// The client side of Telnet (RFC 854) with the COM-PORT-OPTION of RFC 2217, without I/O: received bytes go
// in, data bytes and the replies to send come out; outgoing data is escaped and the line settings are built
// as subnegotiations. Every buffer is bounded by what was fed in, and a subnegotiation longer than
// kMaxSubnegotiation is dropped whole.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace telnet {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IAC = 255;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t SB = 250;
constexpr std::uint8_t SE = 240;

enum Option : std::uint8_t {
    OPT_BINARY = 0,
    OPT_ECHO = 1,
    OPT_SGA = 3, // suppress go-ahead
    OPT_COM_PORT = 44,
};

// COM-PORT-OPTION commands from the client; the server answers each with the code plus kServerReply.
enum ComPortCommand : std::uint8_t {
    CPC_SIGNATURE = 0,
    CPC_SET_BAUDRATE = 1,
    CPC_SET_DATASIZE = 2,
    CPC_SET_PARITY = 3,
    CPC_SET_STOPSIZE = 4,
    CPC_SET_CONTROL = 5,
    CPC_NOTIFY_LINESTATE = 6,
    CPC_NOTIFY_MODEMSTATE = 7,
    CPC_FLOWCONTROL_SUSPEND = 8,
    CPC_FLOWCONTROL_RESUME = 9,
    CPC_SET_LINESTATE_MASK = 10,
    CPC_SET_MODEMSTATE_MASK = 11,
    CPC_PURGE_DATA = 12,
};
constexpr std::uint8_t kServerReply = 100;
constexpr int kComPortCommands = 13;

constexpr std::uint8_t PARITY_NONE = 1;
constexpr std::uint8_t STOPSIZE_1 = 1;
constexpr std::uint8_t CONTROL_NO_FLOW = 1;
constexpr std::uint8_t PURGE_BOTH = 3;

// Longest subnegotiation kept, the option byte included; a server's COM-PORT replies need 6.
constexpr std::size_t kMaxSubnegotiation = 64;

// One Telnet command found in the received bytes.
struct Event {
    enum class Kind : std::uint8_t { Will, Wont, Do, Dont, Subnegotiation, Command };
    Kind kind = Kind::Command;
    std::uint8_t code = 0; // the option; for Command the command byte (NOP, GA, ...)
    Bytes payload;         // Subnegotiation: the bytes after the option, IAC IAC as one 0xFF
    bool operator==(const Event&) const = default;
};

// Splits received bytes into data and Telnet commands. The state carries over between calls, so that an
// escape, a negotiation or a subnegotiation may arrive split across packets.
class Decoder {
  public:
    // Appends the data bytes to `data` and the commands to `events`; never more data than `size`.
    void Feed(const std::uint8_t* bytes, std::size_t size, Bytes& data, std::vector<Event>& events);

  private:
    enum class State : std::uint8_t { Data, Iac, Verb, Sub, SubIac };

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    Bytes sub_;
    bool subTooLong_ = false;
};

// Data to send with every 0xFF doubled.
void AppendEscaped(const std::uint8_t* bytes, std::size_t size, Bytes& out);
// IAC `verb` `option`.
Bytes Negotiation(std::uint8_t verb, std::uint8_t option);
// IAC SB COM-PORT-OPTION `command` value IAC SE, 0xFF in the value doubled.
Bytes ComPortRequest(std::uint8_t command, const Bytes& value);
Bytes SetBaudRate(std::uint32_t baud);
// The whole line set as the sensor needs it: `baud`, 8 data bits, no parity, one stop bit, no flow control.
Bytes LineSettings8N1(std::uint32_t baud);
Bytes PurgeData(std::uint8_t which);

// A client's session: the option negotiation after RFC 1143 (a request is answered only when it changes
// the option's state, so two peers never loop), binary both ways, suppress-go-ahead, and, when asked for,
// the COM-PORT-OPTION with the server's replies to its commands.
class Session {
  public:
    explicit Session(bool comPort) : comPort_(comPort) {}
    // The requests that open the session.
    Bytes Start();
    // Appends the data bytes to `data` and the answers the server's requests need to `reply`.
    void Feed(const std::uint8_t* bytes, std::size_t size, Bytes& data, Bytes& reply);

    // The server agreed to the COM-PORT-OPTION (DO), or refused it (DONT).
    bool comPortAgreed() const { return us_[OPT_COM_PORT] == Side::Yes; }
    bool comPortRefused() const { return comPortRequested_ && us_[OPT_COM_PORT] == Side::No; }
    // How many replies to `command` the server sent, and the value of the last (a 32-bit number for the
    // baud rate, a byte for the others).
    int replies(std::uint8_t command) const;
    std::uint32_t replyValue(std::uint8_t command) const;
    // Whether binary transmission is on in each direction.
    bool binaryToServer() const { return us_[OPT_BINARY] == Side::Yes; }
    bool binaryFromServer() const { return him_[OPT_BINARY] == Side::Yes; }

  private:
    enum class Side : std::uint8_t { No, Yes, WantNo, WantYes };
    bool AcceptLocal(std::uint8_t option) const;
    bool AcceptRemote(std::uint8_t option) const;
    void Handle(const Event& e, Bytes& reply);
    void ComPortReply(const Bytes& payload);

    bool comPort_;
    bool comPortRequested_ = false;
    Decoder decoder_;
    std::vector<Event> events_;
    std::array<Side, 256> us_{};  // options this client performs
    std::array<Side, 256> him_{}; // options the server performs
    std::array<int, kComPortCommands> replies_{};
    std::array<std::uint32_t, kComPortCommands> replyValues_{};
};

} // namespace telnet
