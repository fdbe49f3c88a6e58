#include "link/record_request.h"

#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/transaction.h"

bool TakeRecordReply(recorder::RecordSample* sample, bool flushOutput) {
    if (gLink.replyStatus != frame::REPLY_RECORD)
        return false;
    gLink.replyStatus = frame::REPLY_NONE;
    gLink.frameReceived = 0;
    if (flushOutput)
        serial::FlushOutQ(gLink.portNumber);
    // Decoded again from the reply buffer: a callback that ran nested in the wait may have cleared FrameWords
    // to send a dummy frame (the stop button does), and a cleared sample must not become a line of zeros.
    std::uint16_t words[frame::kFrameWords] = {};
    if (frame::DecodeReply(gLink.replyFrame, words) != frame::REPLY_RECORD)
        return false;
    *sample = recorder::DecodeRecordWords(words);
    return true;
}

bool LineTakesFrames() {
    return !serial::IsOpen(gLink.portNumber) || serial::HasReceiveHandler(gLink.portNumber);
}

void ReleaseLineAfterRecording() {
    gLink.replyStatus = frame::REPLY_NONE;
    gLink.frameReceived = 0;
    serial::FlushInQ(gLink.portNumber);
    serial::InstallReceiveHandler(gLink.portNumber, &OnComReceive, static_cast<int>(frame::kFrameBytes));
}
