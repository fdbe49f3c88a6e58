// Any 36 bytes decode to one of the three reply classes, with the payload taken word for word; a command
// frame encoded from any words carries them back unchanged.
#include "core/frame_codec.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t in[frame::kFrameBytes] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);

    std::uint16_t words[frame::kFrameWords];
    std::fill(std::begin(words), std::end(words), std::uint16_t{0xBEEF});
    const int reply = frame::DecodeReply(in, words);
    const auto code = static_cast<std::int16_t>(frame::WordAt(in, 1));
    if (code == 8 || code == 18 || code == 19) {
        FUZZ_CHECK(reply == (code == 8 ? frame::REPLY_RUN : frame::REPLY_RECORD));
        for (int i = 0; i < frame::kFrameWords; ++i)
            FUZZ_CHECK(words[i] == frame::WordAt(in, 2 + i));
    } else {
        FUZZ_CHECK(reply == frame::REPLY_GENERIC);
        for (int i = 0; i < frame::kDataWords; ++i)
            FUZZ_CHECK(words[i] == frame::WordAt(in, 3 + i));
        FUZZ_CHECK(words[15] == 0xBEEF);
    }

    // The same bytes as a command: marker, command, argument and data come out as they went in.
    std::uint16_t dataWords[frame::kDataWords];
    for (int i = 0; i < frame::kDataWords; ++i)
        dataWords[i] = frame::WordAt(in, 3 + i);
    std::uint8_t out[frame::kFrameBytes];
    frame::EncodeCommand(out, frame::WordAt(in, 1), frame::WordAt(in, 2), dataWords);
    FUZZ_CHECK(frame::WordAt(out, 0) == frame::kMarker);
    FUZZ_CHECK(std::memcmp(out + 2, in + 2, frame::kFrameBytes - 2) == 0);
    return 0;
}
