/*
 * Puts three questions to the sensor through the shared link state and turns each outcome into a
 * result for the caller. Echo and hardware information go through a transaction and are read from
 * the decoded reply buffer. The firmware text bypasses that path and is read raw from the port, so
 * the receive handler is removed and put back around it.
 */
#include "support/reference_link/identification.h"

#include "core/status_texts.h"
#include "link/sensor_port.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/parameter_exchange.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"
#include "support/reference_link/wait.h"

#include <algorithm>
#include <cstring>

EchoReply EchoCheck(const params::ParameterSet& set) {
    LoadFrameWords(set, 0);
    const int result = RunTransaction({.command = frame::CMD_ECHO, .argument = 0, .awaited = kAnyReply});
    EchoReply out;
    if (result != 1) {
        out.statusText = Text(Msg::ReplyTimeout);
        out.echo = -1;
    } else if (gLink.replyStatus == frame::REPLY_GENERIC) {
        gLink.frameWords[0] = frame::WordAt(gLink.replyFrame, 0);
        gLink.frameWords[1] = frame::WordAt(gLink.replyFrame, 1);
        // The sync word counts in either of the first two words. A reply of another type skips
        // this branch and leaves echo 0 with an empty text.
        const bool sync = gLink.frameWords[0] == frame::kSyncWord || gLink.frameWords[1] == frame::kSyncWord;
        out.statusText = sync ? Text(Msg::EchoOk) : Text(Msg::EchoNotSync);
        out.echo = sync ? 1 : 0;
    }
    return out;
}

int ReadFirmwareInfo() {
    const int port = gLink.portNumber;
    // The text is no frame: without the receive handler no 36-byte piece of it is decoded.
    serial::InstallReceiveHandler(port, nullptr, 0);
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
    SetCommandHeader(frame::CMD_FIRMWARE_INFO, 0);
    BuildCommandFrame(frame::CMD_FIRMWARE_INFO, 0, gLink.frameWords);
    WriteCommandFrame();
    Notify(ReferenceNotice::TextBoth, Text(Msg::WaitingForFirmware));
    WaitUntil([port] { return serial::GetInQLen(port) >= kFirmwareTextBytes; }, gLink.replyTimeout);
    const int waiting = serial::GetInQLen(port);
    const int got = serial::ComRd(port, gLink.replyFrame, waiting);
    const auto* text = reinterpret_cast<const char*>(gLink.replyFrame);
    // Ends at the first zero byte, the bytes read or 72, whichever is least: 100 bytes without a
    // zero give 72, and a negative read result gives 0.
    const std::size_t length =
        std::min<std::size_t>(strnlen(text, static_cast<std::size_t>(std::max(got, 0))), kFirmwareTextBytes);
    gLink.firmwareInfo.assign(text, length);
    ConfigureSensorLine(port);
    // No frame was decoded here, so an earlier reply's status must not remain.
    gLink.replyStatus = frame::REPLY_NONE;
    return waiting;
}

HardwareReply FetchHardwareInfo() {
    HardwareReply out;
    const int result =
        RunTransaction({.command = frame::CMD_HARDWARE_INFO, .argument = 0, .awaited = kAnyReply});
    if (result != 1) {
        out.statusText = Text(Msg::ReplyTimeout);
        return out;
    }
    if (gLink.replyStatus != frame::REPLY_GENERIC)
        return out;
    out.replied = true;
    out.info = profiles::ParseHardwareReply(gLink.replyFrame);
    // Code 11 gives result 0, though `replied` is true and `info` is filled.
    out.result = out.info.replyCode == 10 ? 1 : 0;
    return out;
}
