/*
 * Holds the frame steps RunTransaction is built on: encoding a command, writing it, and turning
 * received pieces into the status its wait polls. Both directions share the buffers in gLink.
 */
#include "support/reference_link/transaction.h"

#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"

#include <algorithm>
#include <cstring>

void BuildCommandFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t* data) {
    frame::EncodeCommand(gLink.commandFrame, command, argument, data);
}

int DecodeReplyFrame() {
    return frame::DecodeReply(gLink.replyFrame, gLink.frameWords);
}

void OnComReceive(const std::uint8_t* bytes, int count) {
    // The count is clamped before the cast, which would turn -1 into a huge length.
    const int reply = frame::TakeReplyFrame(bytes, static_cast<std::size_t>(std::max(count, 0)),
                                            gLink.replyFrame, gLink.frameWords);
    // Without a reply the status stays as it was, so a running wait goes on.
    if (reply != frame::REPLY_NONE) {
        gLink.replyStatus = reply;
        gLink.frameReceived = 1;
    }
}

int WriteCommandFrame() {
    return serial::ComWrt(gLink.portNumber, gLink.commandFrame, static_cast<int>(frame::kFrameBytes));
}

void ConfigureSensorLine(int port) {
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
    serial::InstallReceiveHandler(port, &OnComReceive, static_cast<int>(frame::kFrameBytes));
    // Flushed again to drop what arrived between the first flush and the handler's installation.
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
}
