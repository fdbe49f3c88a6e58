/*
 * Packs commands into frames and unpacks replies: TakeReplyFrame copies the first full frame and
 * lets DecodeReply pick its layout, while IsReplyTo separately matches a frame to a command.
 */
#include "core/frame_codec.h"

#include <cstring>

namespace frame {

void EncodeCommand(std::uint8_t* out, std::uint16_t command, std::uint16_t argument,
                   const std::uint16_t* data) {
    PutWord(out, 0, kMarker);
    PutWord(out, 1, command);
    PutWord(out, 2, argument);
    // data must point to 15 readable words.
    for (int i = 0; i < kDataWords; ++i)
        PutWord(out, 3 + i, data[i]);
}

int DecodeReply(const std::uint8_t* in, std::uint16_t* frameWords) {
    const auto code = static_cast<std::int16_t>(WordAt(in, 1));
    // Run and record payloads start at word 2, one earlier than generic ones; 19 also returns
    // REPLY_RECORD.
    if (code == 18 || code == 19 || code == 8) {
        for (int i = 0; i < kFrameWords; ++i)
            frameWords[i] = WordAt(in, 2 + i);
        return code == 8 ? REPLY_RUN : REPLY_RECORD;
    }
    for (int i = 0; i < kDataWords; ++i)
        frameWords[i] = WordAt(in, 3 + i);
    return REPLY_GENERIC;
}

int TakeReplyFrame(const std::uint8_t* taken, std::size_t count, std::uint8_t* replyFrame,
                   std::uint16_t* frameWords) {
    if (count < kFrameBytes)
        return REPLY_NONE;
    // memmove, so the two buffers may overlap.
    std::memmove(replyFrame, taken, kFrameBytes);
    return DecodeReply(replyFrame, frameWords);
}

bool IsReplyTo(const std::uint8_t* in, std::uint16_t command) {
    return WordAt(in, 0) == kSyncWord || WordAt(in, 1) == kSyncWord || WordAt(in, 1) == command;
}

} // namespace frame
