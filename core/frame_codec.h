// Encoding and decoding of the sensor's 36-byte frames (18 big-endian words).
#pragma once
#include <cstddef>
#include <cstdint>

namespace frame {

constexpr std::size_t kFrameBytes = 36;
constexpr int kDataWords = 15;
constexpr int kFrameWords = 16;
constexpr std::uint16_t kMarker = 0x0055;
constexpr std::uint16_t kSyncWord = 0x00AA;

// Command codes sent by the tool.
enum Command : std::uint16_t {
    CMD_DUMMY = 0x00,
    CMD_WRITE_RAM = 0x01,
    CMD_READ_RAM = 0x02,
    CMD_WRITE_EEPROM = 0x03,
    CMD_READ_EEPROM = 0x04,
    CMD_ECHO = 0x05,
    CMD_TEACH = 0x06,
    CMD_FIRMWARE_INFO = 0x07,
    CMD_RUN = 0x08,
    CMD_VIDEO_BLOCK = 0x09,
    CMD_HARDWARE_INFO = 0x0A,
    CMD_RESET_MAXMIN = 0x0B,
    CMD_CALIBRATION = 0x0C,
    CMD_SAVE_AUTO_VTHD = 0x0D,
    CMD_OBJECTIVE = 0x0E,
    CMD_RECORD = 0x12,
    CMD_SET_BAUDRATE = 0xBE,
};

// Reply classes returned by the decoder (and kept in ReplyStatus).
enum Reply : int {
    REPLY_NONE = 0,
    REPLY_GENERIC = 1,
    REPLY_RUN = 8,
    REPLY_RECORD = 18,
};

// Word `index` of a byte buffer, high byte first.
inline std::uint16_t WordAt(const std::uint8_t* buf, int index) {
    return static_cast<std::uint16_t>((buf[2 * index] << 8) | buf[2 * index + 1]);
}

inline void PutWord(std::uint8_t* buf, int index, std::uint16_t value) {
    buf[2 * index] = static_cast<std::uint8_t>(value >> 8);
    buf[2 * index + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Writes marker, command, argument and 15 data words into out[0..35].
void EncodeCommand(std::uint8_t* out, std::uint16_t command, std::uint16_t argument,
                   const std::uint16_t* data);

// Decodes a reply frame in[0..35] into frameWords[16]; returns REPLY_GENERIC, REPLY_RUN or REPLY_RECORD.
// Generic replies fill frameWords[0..14] from words 3..17 and leave frameWords[15] alone.
int DecodeReply(const std::uint8_t* in, std::uint16_t* frameWords);

// The receive handler's rule for the `count` bytes it took from the input queue: with fewer than 36 there is
// no frame (REPLY_NONE, nothing written); otherwise the first 36 are copied to replyFrame[0..35] and decoded,
// and whatever follows them is no part of any frame.
int TakeReplyFrame(const std::uint8_t* taken, std::size_t count, std::uint8_t* replyFrame,
                   std::uint16_t* frameWords);

// True when the reply in[0..35] can be the sensor's answer to `command`: the sync word stands in word 0 or
// word 1, or word 1 echoes the command. Sensors put the sync word in either word, and only some replies carry
// the command's code, so each of the three marks is enough.
bool IsReplyTo(const std::uint8_t* in, std::uint16_t command);

} // namespace frame
