/*
 * Models a serial line with plain data: incoming bytes are cut into requests, answers get noise
 * mixed in, and byte counts become transmission times. The caller feeds bytes, calls Next until it
 * returns nothing, and fetches the skipped bytes separately. Time and random numbers are passed
 * in, so equal inputs give equal results.
 */
#include "sim/line_model.h"

#include <algorithm>

namespace sim {

void FrameSplitter::Feed(const std::uint8_t* data, std::size_t n) {
    buf_.insert(buf_.end(), data, data + n);
}

std::optional<Frame> FrameSplitter::Next() {
    std::size_t start = 0;
    while (start < buf_.size()) {
        // With 07 00 55 the search stops at index 1 and 07 is skipped. A lone 00 at the end stays
        // buffered until the next Feed shows what follows it.
        if (buf_[start] == 0x00 && (start + 1 == buf_.size() || buf_[start + 1] == 0x55))
            break; // a marker, or a 00 that may begin one
        ++start;
    }
    skipped_.insert(skipped_.end(), buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start));
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(start));
    if (buf_.size() < std::tuple_size_v<Frame>)
        return std::nullopt;
    Frame f;
    std::copy_n(buf_.begin(), f.size(), f.begin());
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(f.size()));
    return f;
}

std::vector<std::uint8_t> FrameSplitter::TakeSkipped() {
    std::vector<std::uint8_t> out;
    out.swap(skipped_);
    return out;
}

std::vector<std::uint8_t> AddNoise(const std::vector<std::uint8_t>& answer, const AnswerNoise& noise,
                                   std::mt19937& rng) {
    const auto randomBytes = [&rng](int count) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(count, 0)));
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(rng() & 0xFF);
        return bytes;
    };
    std::vector<std::uint8_t> out = randomBytes(noise.before);
    // A place strictly inside needs at least two bytes; with one, the random range from 1 to size
    // - 1 would be empty.
    if (noise.inside <= 0 || answer.size() < 2) {
        out.insert(out.end(), answer.begin(), answer.end());
        return out;
    }
    std::size_t at = 0;
    if (noise.insideAt >= 0)
        at = std::min(static_cast<std::size_t>(noise.insideAt), answer.size());
    else
        at = std::uniform_int_distribution<std::size_t>(1, answer.size() - 1)(rng);
    const std::vector<std::uint8_t> inside = randomBytes(noise.inside);
    const auto split = answer.begin() + static_cast<std::ptrdiff_t>(at);
    out.insert(out.end(), answer.begin(), split);
    out.insert(out.end(), inside.begin(), inside.end());
    out.insert(out.end(), split, answer.end());
    return out;
}

Clock::duration WireTime(std::size_t bytes, int baud) {
    if (baud <= 0)
        return Clock::duration::zero();
    // Multiplies before dividing to keep the precision: 36 bytes at 19200 baud are 360 bits, or
    // 18.75 ms.
    const auto ns = static_cast<std::int64_t>(bytes) * 10 * 1'000'000'000LL / baud;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

Clock::time_point LineClock::RequestArrived(Clock::time_point now, std::size_t bytes, int baud) {
    if (!enabled_)
        return now;
    // A request that comes while an earlier one is still crossing waits behind it: two of 36 bytes
    // written together at 19200 baud arrive after 18.75 and 37.5 ms.
    rxFree_ = std::max(now, rxFree_) + WireTime(bytes, baud);
    return rxFree_;
}

Clock::time_point LineClock::AnswerDelivered(Clock::time_point ready, std::size_t bytes, int baud) {
    if (!enabled_)
        return ready;
    // Kept apart from rxFree_, so requests and answers can cross at the same time.
    txFree_ = std::max(ready, txFree_) + WireTime(bytes, baud);
    return txFree_;
}

} // namespace sim
