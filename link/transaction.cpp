#include "transaction.h"

#include "core/status_texts.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/wait.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

void BuildCommandFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t* data) {
    frame::EncodeCommand(gLink.commandFrame, command, argument, data);
}

int DecodeReplyFrame() {
    return frame::DecodeReply(gLink.replyFrame, gLink.frameWords);
}

void OnComReceive(const std::uint8_t* bytes, int count) {
    const int reply = frame::TakeReplyFrame(bytes, static_cast<std::size_t>(std::max(count, 0)),
                                            gLink.replyFrame, gLink.frameWords);
    if (reply != frame::REPLY_NONE) {
        gLink.replyStatus = reply;
        gLink.frameReceived = 1;
    }
}

int WriteCommandFrame() {
    return serial::ComWrt(gLink.portNumber, gLink.commandFrame, static_cast<int>(frame::kFrameBytes));
}

int RunTransaction(const Transaction& t) {
    const int port = gLink.portNumber;
    serial::FlushInQ(port);
    if (t.flushOutput)
        serial::FlushOutQ(port);
    SetCommandHeader(t.command, t.argument);
    BuildCommandFrame(t.command, t.argument, gLink.frameWords);
    gLink.replyStatus = frame::REPLY_NONE;
    if (t.resetFrameReceived)
        gLink.frameReceived = 0;
    if (WriteCommandFrame() == static_cast<int>(frame::kFrameBytes) && t.writtenText)
        Notify(Notice::Line, t.writtenText);
    const int awaited = t.awaited;
    const bool ok = WaitUntil(
        [&t, awaited] {
            const bool came =
                awaited == kAnyReply ? gLink.replyStatus != frame::REPLY_NONE : gLink.replyStatus == awaited;
            if (came && t.checkReplyHeader && !frame::IsReplyTo(gLink.replyFrame, t.command)) {
                gLink.replyStatus = frame::REPLY_NONE;
                return false;
            }
            return came;
        },
        gLink.replyTimeout);
    return ok ? 1 : -1;
}

int SendDummyFrame(int port) {
    SetCommandHeader(frame::CMD_DUMMY, 0);
    std::memset(gLink.commandFrame, 0, sizeof gLink.commandFrame);
    std::memset(gLink.frameWords, 0, sizeof gLink.frameWords);
    BuildCommandFrame(frame::CMD_DUMMY, 0, gLink.frameWords);
    // A frame still on its way (a run request written just before STOP or RUN) leaves whole first: a flush
    // in the middle of it would send the sensor a partial frame. Only what the line cannot send is dropped.
    if (!serial::DrainOutQ(port, gLink.replyTimeout))
        serial::FlushOutQ(port);
    serial::FlushInQ(port);
    const int written = serial::ComWrt(port, gLink.commandFrame, static_cast<int>(frame::kFrameBytes));
    // The frame leaves the line before anything can flush the output: on a real UART 36 bytes take 19 ms
    // at 19200 baud, and a flush in that time would send the sensor a partial frame.
    serial::DrainOutQ(port, gLink.replyTimeout);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const bool ok = written == static_cast<int>(frame::kFrameBytes);
    Notify(Notice::Text, ok ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    return ok ? 1 : 0;
}

int CheckLine() {
    const int result = RunTransaction({.command = frame::CMD_RUN,
                                       .argument = 0,
                                       .awaited = frame::REPLY_RUN,
                                       .flushOutput = true,
                                       .resetFrameReceived = true,
                                       .writtenText = Text(Msg::LineOk)});
    if (result == 1)
        return frame::REPLY_RUN;
    Notify(Notice::Line, Text(Msg::LineTimeout));
    gLink.stopRequest = 1;
    return 0;
}
