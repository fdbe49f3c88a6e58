// The receive handler over any arrival of bytes: the input is a series of chunks (a length byte, then that
// many bytes) arriving in a 4096-byte input queue. Whenever 36 or more wait, the handler takes up to 36 of
// them (the first byte of a chunk below 0x10 makes the read come up short, as a read may), frames them and
// drops the rest. A frame is always the first 36 bytes after the last drop, decoded word for word.
#include "core/frame_codec.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kQueue = 4096;
    std::vector<std::uint8_t> queue;
    std::uint8_t replyFrame[kQueue] = {};
    std::uint16_t words[frame::kFrameWords] = {};
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t length = data[pos++];
        const std::size_t n = std::min(length, size - pos);
        const bool shortRead = n > 0 && data[pos] < 0x10;
        const std::size_t room = kQueue - queue.size();
        queue.insert(queue.end(), data + pos, data + pos + std::min(n, room));
        pos += n;
        if (queue.size() < frame::kFrameBytes)
            continue;
        const std::vector<std::uint8_t> expected(queue.begin(), queue.begin() + frame::kFrameBytes);
        const std::size_t taken = shortRead ? frame::kFrameBytes - 1 : frame::kFrameBytes;
        std::uint8_t read[frame::kFrameBytes];
        std::memcpy(read, queue.data(), taken);
        const std::uint16_t before15 = words[15];
        const int reply = frame::TakeReplyFrame(read, taken, replyFrame, words);
        queue.clear(); // the handler flushes the input queue after every notification
        if (shortRead) {
            FUZZ_CHECK(reply == frame::REPLY_NONE);
            continue;
        }
        FUZZ_CHECK(std::memcmp(replyFrame, expected.data(), frame::kFrameBytes) == 0);
        FUZZ_CHECK(reply == frame::REPLY_GENERIC || reply == frame::REPLY_RUN ||
                   reply == frame::REPLY_RECORD);
        const int first = reply == frame::REPLY_GENERIC ? 3 : 2;
        for (int i = 0; i < 18 - first; ++i)
            FUZZ_CHECK(words[i] == frame::WordAt(expected.data(), first + i));
        if (reply == frame::REPLY_GENERIC)
            FUZZ_CHECK(words[15] == before15);
    }
    return 0;
}
