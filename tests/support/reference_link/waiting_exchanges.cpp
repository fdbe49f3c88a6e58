// The window's former waiting exchanges, kept for the tests that compare their frames with the link's and
// for the benchmarks' reference figures. They wait in a nested event loop, which the product no longer does.
#include "core/status_texts.h"
#include "link/sensor_link.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/record_request.h"
#include "support/reference_link/sensor_link_bytes.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"
#include "support/reference_link/wait.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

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
        Notify(ReferenceNotice::Line, t.writtenText);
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
    Notify(ReferenceNotice::Text, ok ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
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
    Notify(ReferenceNotice::Line, Text(Msg::LineTimeout));
    gLink.stopRequest = 1;
    return 0;
}

int RequestRecordSample(const params::ParameterSet& set) {
    params::PackFrame(set, 0, gLink.frameWords);
    return RunTransaction({.command = frame::CMD_RECORD, .argument = 0, .awaited = kAnyReply});
}

namespace serial {

namespace {

std::chrono::milliseconds ReplyTimeout(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
}

} // namespace

bool DrainOutQ(int port, double timeoutSeconds) {
    sensorlink::SensorLink* link = (IsOpen(port) ? OpenLink() : nullptr);
    if (!link)
        return false;
    link->setReplyTimeout(ReplyTimeout(timeoutSeconds));
    auto drained = std::make_shared<std::optional<bool>>();
    QCoro::connect(sensorlink::SensorLinkBytes::drainWritten(*link), link,
                   [drained](bool ok) { *drained = ok; });
    if (!drained->has_value())
        WaitUntil([drained] { return drained->has_value(); }, timeoutSeconds + 1.0);
    return drained->value_or(false);
}

} // namespace serial
