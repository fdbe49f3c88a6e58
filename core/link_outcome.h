// What an exchange with the sensor ends in, and the words it carries: the link makes them, the model and the
// front ends read them. Plain C++, so that whoever shows an outcome needs no part of the link.
#pragma once
#include "core/frame_codec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sensorlink {

// How an operation ended.
enum class Status {
    Ok,         // the awaited reply came (or, for the dummy frame, all 36 bytes were written)
    TimedOut,   // more than the reply time-out passed without it
    WrongReply, // a reply came that is not the one the operation needs
    PortLost,   // the port is not open, or the device went away during the operation
    Stopped,    // stop() ended it
};

struct Nothing {};

template <typename T = Nothing> struct Outcome {
    Status status = Status::Ok;
    T value{};
    bool ok() const { return status == Status::Ok; }
};

// The 15 data words of a command frame, and the 16 words a run or record reply carries.
using DataWords = std::array<std::uint16_t, frame::kDataWords>;
using ReplyWords = std::array<std::uint16_t, frame::kFrameWords>;

enum class Memory { Ram, Eeprom };

// Words 0 and 1 of the echo reply: Ok when either is the sync word; WrongReply without it, and for a run
// or record reply (then both are 0).
struct EchoWords {
    std::uint16_t word0 = 0;
    std::uint16_t word1 = 0;
};

// The firmware text read raw: at most 72 characters, ending at the first zero byte; `bytesWaiting` is
// how many bytes had come when the wait ended (Ok from 72 on, else TimedOut).
struct FirmwareText {
    std::string text;
    int bytesWaiting = 0;
};

// The video blocks read: 64 words per block received, in block order. Ok when all came; TimedOut or
// WrongReply (a block of another length) at the first that failed, with the blocks before it.
struct VideoBlocks {
    std::vector<std::uint16_t> words;
    int blocksReceived = 0;
};

// What stop() sends once the running operation has ended.
enum class StopSends { Nothing, DummyFrame };

// The firmware text is at most this many characters.
constexpr int kFirmwareTextBytes = 72;

// The steps of a width calibration (CMD_CALIBRATION's argument).
enum class CalibrationCommand : std::uint16_t { Exit = 0, Start = 1, Save = 2 };

} // namespace sensorlink
