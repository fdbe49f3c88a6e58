// What the serial line does to the bytes and to time, without any I/O: framing of requests and the
// time that bytes need on the wire.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "sim/sensor_model.h"

namespace sim {

// Cuts the received byte stream into 36-byte requests. A request starts with 00 55; bytes in front of
// that marker are dropped (and kept for the log) until the stream is in step again.
class FrameSplitter {
  public:
    void Feed(const std::uint8_t* data, std::size_t n);
    std::optional<Frame> Next();
    // Bytes dropped while resynchronising since the last call.
    std::vector<std::uint8_t> TakeSkipped();
    std::size_t pending() const { return buf_.size(); }

  private:
    std::vector<std::uint8_t> buf_;
    std::vector<std::uint8_t> skipped_;
};

// Noise that a bad line adds to an answer: `before` random bytes in front of it, and `inside` random bytes
// inserted at byte `insideAt` of it (a random place strictly inside the answer when negative), so that a
// frame read from the line holds a prefix of the answer and then noise, and the rest of the answer follows.
struct AnswerNoise {
    int before = 0;
    int inside = 0;
    int insideAt = -1;
};

// The bytes as they leave with `noise`; the noise and a random place come from `rng`, the bytes in front
// first, so that an answer without inside noise draws what it always drew.
std::vector<std::uint8_t> AddNoise(const std::vector<std::uint8_t>& answer, const AnswerNoise& noise,
                                   std::mt19937& rng);

using Clock = std::chrono::steady_clock;

// Time that `bytes` bytes take at `baud` with 8N1 framing (10 bits a byte).
Clock::duration WireTime(std::size_t bytes, int baud);

// Keeps the two directions of the line busy in turn, so that answers leave in order and no earlier
// than the request and the answer would have crossed a real line.
class LineClock {
  public:
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    // A request written by the tool at `now`: when its last byte has reached the sensor.
    Clock::time_point RequestArrived(Clock::time_point now, std::size_t bytes, int baud);
    // An answer the sensor has ready at `ready`: when its last byte has reached the tool.
    Clock::time_point AnswerDelivered(Clock::time_point ready, std::size_t bytes, int baud);

  private:
    bool enabled_ = true;
    Clock::time_point rxFree_{};
    Clock::time_point txFree_{};
};

} // namespace sim
