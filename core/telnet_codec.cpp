/*
 * Separates a telnet byte stream into plain data and commands, and builds the requests for the COM
 * port option. Session passes received bytes to its Decoder, then handles the resulting events in
 * order: option verbs update the state of either side and may add an answer, while COM port
 * replies are counted and their values kept. Nothing here touches a socket, so the caller has to
 * send what Start and Feed put into their output buffers. Start marks its requests as pending, and
 * the answers are judged against those marks.
 */
#include "core/telnet_codec.h"

#include <limits>

namespace telnet {

// The state lives in members, so a sequence may be cut anywhere between two calls. Output is
// appended; the caller clears `data` and `events`.
void Decoder::Feed(const std::uint8_t* bytes, std::size_t size, Bytes& data, std::vector<Event>& events) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = bytes[i];
        // For example IAC SB, some bytes, IAC WILL, option: the unfinished part is lost, but the
        // Will event still comes out.
        if (state_ == State::SubIac && b != IAC && b != SE) {
            // A command inside a subnegotiation ends it unfinished: it is dropped and the command taken.
            sub_.clear();
            state_ = State::Iac;
        }
        switch (state_) {
        case State::Data:
            if (b == IAC)
                state_ = State::Iac;
            else
                data.push_back(b);
            break;
        case State::Iac:
            // A doubled IAC stands for one data byte 255.
            if (b == IAC) {
                data.push_back(IAC);
                state_ = State::Data;
            } else if (b >= WILL) {
                // IAC was handled above, so what remains from WILL upwards is WILL, WONT, DO or
                // DONT, 251 to 254. The option follows in the next byte.
                verb_ = b;
                state_ = State::Verb;
            } else if (b == SB) {
                sub_.clear();
                subTooLong_ = false;
                state_ = State::Sub;
            } else {
                // Two-byte commands end here; no option follows.
                events.push_back({Event::Kind::Command, b, {}});
                state_ = State::Data;
            }
            break;
        case State::Verb: {
            const Event::Kind kind = verb_ == WILL   ? Event::Kind::Will
                                     : verb_ == WONT ? Event::Kind::Wont
                                     : verb_ == DO   ? Event::Kind::Do
                                                     : Event::Kind::Dont;
            events.push_back({kind, b, {}});
            state_ = State::Data;
            break;
        }
        case State::Sub:
            if (b == IAC) {
                state_ = State::SubIac;
            } else if (sub_.size() < kMaxSubnegotiation) {
                sub_.push_back(b);
            } else {
                // Bytes beyond the limit are still consumed up to IAC SE, so they neither grow the
                // buffer nor leak into the data.
                subTooLong_ = true;
            }
            break;
        case State::SubIac:
            if (b == IAC) {
                if (sub_.size() < kMaxSubnegotiation)
                    sub_.push_back(IAC);
                else
                    subTooLong_ = true;
                state_ = State::Sub;
            } else { // SE
                // The first byte is the option and the rest the payload. An empty or overlong
                // subnegotiation gives no event, rather than a truncated one.
                if (!sub_.empty() && !subTooLong_)
                    events.push_back(
                        {Event::Kind::Subnegotiation, sub_[0], Bytes(sub_.begin() + 1, sub_.end())});
                sub_.clear();
                state_ = State::Data;
            }
            break;
        }
    }
}

// Doubles each 255, so 1, 255, 2 becomes 1, 255, 255, 2 and the receiver cannot take it for a
// command.
void AppendEscaped(const std::uint8_t* bytes, std::size_t size, Bytes& out) {
    out.reserve(out.size() + size);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == IAC)
            out.push_back(IAC);
    }
}

Bytes Negotiation(std::uint8_t verb, std::uint8_t option) {
    return {IAC, verb, option};
}

// Command and value are escaped, the framing is not: its IAC bytes must act as commands.
Bytes ComPortRequest(std::uint8_t command, const Bytes& value) {
    Bytes out = {IAC, SB, OPT_COM_PORT};
    AppendEscaped(&command, 1, out);
    AppendEscaped(value.data(), value.size(), out);
    out.push_back(IAC);
    out.push_back(SE);
    return out;
}

// Four bytes, highest first: 9600 is 0x2580 and goes out as 0, 0, 0x25, 0x80.
Bytes SetBaudRate(std::uint32_t baud) {
    return ComPortRequest(CPC_SET_BAUDRATE,
                          {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                           static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)});
}

// Five complete requests in one buffer, the baud rate first.
Bytes LineSettings8N1(std::uint32_t baud) {
    Bytes out = SetBaudRate(baud);
    for (const Bytes& part :
         {ComPortRequest(CPC_SET_DATASIZE, {8}), ComPortRequest(CPC_SET_PARITY, {PARITY_NONE}),
          ComPortRequest(CPC_SET_STOPSIZE, {STOPSIZE_1}), ComPortRequest(CPC_SET_CONTROL, {CONTROL_NO_FLOW})})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes PurgeData(std::uint8_t which) {
    return ComPortRequest(CPC_PURGE_DATA, {which});
}

// Each option is set to WantYes as it is asked for, so the peer's agreement counts as an answer
// and is not answered again.
Bytes Session::Start() {
    Bytes out;
    const auto ask = [&](std::uint8_t verb, std::uint8_t option) {
        const Bytes n = Negotiation(verb, option);
        out.insert(out.end(), n.begin(), n.end());
    };
    us_[OPT_BINARY] = Side::WantYes;
    ask(WILL, OPT_BINARY);
    him_[OPT_BINARY] = Side::WantYes;
    ask(DO, OPT_BINARY);
    him_[OPT_SGA] = Side::WantYes;
    ask(DO, OPT_SGA);
    if (comPort_) {
        comPortRequested_ = true;
        us_[OPT_COM_PORT] = Side::WantYes;
        ask(WILL, OPT_COM_PORT);
    }
    return out;
}

bool Session::AcceptLocal(std::uint8_t option) const {
    return option == OPT_BINARY || option == OPT_SGA || (comPort_ && option == OPT_COM_PORT);
}

// The COM port option is missing here: it is offered from our side only, and a peer's WILL for it
// gets DONT.
bool Session::AcceptRemote(std::uint8_t option) const {
    return option == OPT_BINARY || option == OPT_SGA;
}

// `data` and `reply` are appended to. The whole chunk is decoded before its events are handled.
void Session::Feed(const std::uint8_t* bytes, std::size_t size, Bytes& data, Bytes& reply) {
    events_.clear();
    decoder_.Feed(bytes, size, data, events_);
    for (const Event& e : events_)
        Handle(e, reply);
}

void Session::Handle(const Event& e, Bytes& reply) {
    const auto send = [&](std::uint8_t verb) {
        const Bytes n = Negotiation(verb, e.code);
        reply.insert(reply.end(), n.begin(), n.end());
    };
    // The same rules for both sides: `enable` is WILL (for the server's side) or DO (for ours).
    const auto negotiate = [&](Side& side, bool enable, bool accept, std::uint8_t yes, std::uint8_t no) {
        // An option already on gets no answer, and neither does consent to our own request.
        // Answering these could make both ends confirm each other without end.
        if (enable) {
            switch (side) {
            case Side::No:
                if (accept) {
                    side = Side::Yes;
                    send(yes);
                } else {
                    send(no);
                }
                break;
            case Side::Yes:
                break;
            case Side::WantNo:
                side = Side::No;
                break;
            case Side::WantYes:
                side = Side::Yes;
                break;
            }
        } else {
            // Only switching off an active option is acknowledged. A refusal of our request, in
            // state WantYes, just ends at No.
            if (side == Side::Yes)
                send(no);
            side = Side::No;
        }
    };
    switch (e.kind) {
    case Event::Kind::Will:
        negotiate(him_[e.code], true, AcceptRemote(e.code), DO, DONT);
        break;
    case Event::Kind::Wont:
        negotiate(him_[e.code], false, false, DO, DONT);
        break;
    case Event::Kind::Do:
        negotiate(us_[e.code], true, AcceptLocal(e.code), WILL, WONT);
        break;
    case Event::Kind::Dont:
        negotiate(us_[e.code], false, false, WILL, WONT);
        break;
    case Event::Kind::Subnegotiation:
        // COM port replies count only once the option is agreed.
        if (e.code == OPT_COM_PORT && comPortAgreed())
            ComPortReply(e.payload);
        break;
    case Event::Kind::Command:
        break;
    }
}

// Server replies carry the command number plus kServerReply; codes outside that table are ignored,
// which keeps the index below valid.
void Session::ComPortReply(const Bytes& payload) {
    if (payload.empty() || payload[0] < kServerReply || payload[0] >= kServerReply + kComPortCommands)
        return;
    const int command = payload[0] - kServerReply;
    std::uint32_t value = 0;
    // Up to four bytes, highest first: 0, 0, 0x25, 0x80 gives 9600, a single 8 gives 8. Further
    // bytes are ignored.
    for (std::size_t i = 1; i < payload.size() && i <= 4; ++i)
        value = (value << 8) | payload[i];
    int& count = replies_[static_cast<std::size_t>(command)];
    // Stops at the maximum, as overflow of a signed int is undefined.
    if (count < std::numeric_limits<int>::max())
        ++count;
    replyValues_[static_cast<std::size_t>(command)] = value;
}

// A command beyond the table gives 0 instead of a read past its end.
int Session::replies(std::uint8_t command) const {
    return command < kComPortCommands ? replies_[command] : 0;
}

std::uint32_t Session::replyValue(std::uint8_t command) const {
    return command < kComPortCommands ? replyValues_[command] : 0;
}

} // namespace telnet
