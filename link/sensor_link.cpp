/*
 * Carries out requests to the sensor as coroutines over one line, serial or network. An operation
 * gets its turn from takeLine, writes a command and sleeps in waitUntil until onReadyRead has
 * stored a reply frame or enough raw bytes have come. The reply buffers and frameWords_ are shared
 * by all operations, so they may be touched for a request only while the turn is held. stop()
 * moves stopEpoch_ on, and an operation learns from the epoch it took at its start that it has to
 * end. An answer still due after a stop is remembered in outstanding_ and settled before the next
 * request.
 */
#include "link/sensor_link.h"

#include "core/port_address.h"
#include "core/port_texts.h"
#include "link/network_transport.h"
#include "link/open_result.h"
#include "link/serial_transport.h"
#include "link/transmit_queue.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cstring>

#include <sys/ioctl.h>
#include <termios.h>

namespace sensorlink {

namespace {

constexpr int kFrameBytes = static_cast<int>(frame::kFrameBytes);
// A video block is 64 words of two bytes, 128 bytes that come without a frame around them.
constexpr int kBlockWords = 64;
constexpr int kBlockBytes = 2 * kBlockWords;

} // namespace

// Sets line_ at once, so the other methods can use it without a null check even before the first
// open.
SensorLink::SensorLink(QString devicePath, QObject* parent)
    : QObject(parent), devicePath_(std::move(devicePath)) {
    useTransportFor(devicePath_);
}

// Points line_ at the transport for this kind of path and creates it on first use. Going back to a
// kind used before finds the old object, already connected; connecting it again would run each
// handler twice per signal.
void SensorLink::useTransportFor(const QString& devicePath) {
    const PortAddress address = ParsePortAddress(devicePath.toStdString());
    LineTransport* made = nullptr;
    if (address.kind == PortKind::Serial) {
        if (!serial_)
            made = serial_ = new SerialTransport(this);
        line_ = serial_;
        onNetwork_ = false;
    } else {
        if (network_)
            network_->setAddress(address);
        else
            made = network_ = new NetworkTransport(address, this);
        line_ = network_;
        onNetwork_ = true;
    }
    if (!made)
        return;
    // Each kind of line is made once and kept; only the one in use is heard.
    const auto whileInUse = [this, made](void (SensorLink::*handler)()) {
        // The comparison is made when the signal arrives, not when it is connected, because line_
        // may have moved to the other transport since.
        return [this, made, handler] {
            if (made == line_)
                (this->*handler)();
        };
    };
    connect(made, &LineTransport::readyRead, this, whileInUse(&SensorLink::onReadyRead));
    connect(made, &LineTransport::lost, this, whileInUse(&SensorLink::onLineLost));
    connect(made, &LineTransport::bytesWritten, this, whileInUse(&SensorLink::wakeOperation));
}

SensorLink::~SensorLink() {
    // Cleared first, so that a signal raised while the line closes finds no wait to resume on a
    // link that is being destroyed.
    waiters_.clear();
    line_->close();
}

// Opens a serial port without suspending. A network path is refused, since connecting has to be
// awaited; openAsync takes both kinds. The close comes before that test, so a line that was open
// is closed in either case.
int SensorLink::open(qint32 baudRate) {
    close();
    if (onNetwork())
        return serial::ERR_INVALID_PARAMETER;
    const int result = serial_->open(devicePath_, baudRate, kQueueBytes);
    if (result != serial::OPEN_OK)
        return result;
    configureLine();
    return serial::OPEN_OK;
}

QCoro::Task<int> SensorLink::openAsync(qint32 baudRate) {
    if (!onNetwork())
        co_return open(baudRate);
    close();
    const int result = co_await network_->open(baudRate, connectTimeout_);
    if (result == serial::OPEN_OK)
        configureLine();
    co_return result;
}

// Ends the use of the line and wakes whoever waits on it. On a line that is already closed nothing
// is counted or woken, so calling it twice does no harm.
void SensorLink::close() {
    if (onNetwork() && !network_->isOpen()) {
        network_->close(); // a connect under way ends
        return;
    }
    if (!line_->isOpen())
        return;
    line_->close();
    // waitUntil compares this count with the one it started with. A wait that slept through a
    // close and a reopen therefore ends as PortLost instead of taking replies from the new
    // connection.
    ++closings_;
    outstanding_.reset(); // its answer cannot come any more
    // Comes last because the woken operations run at once and must find the line closed and
    // nothing outstanding.
    wakeOperation();
}

void SensorLink::setDevicePath(QString devicePath) {
    // Must come before the transport changes: close() acts on the line in use, and a network
    // transport takes a new address only while closed.
    close();
    devicePath_ = std::move(devicePath);
    useTransportFor(devicePath_);
}

bool SensorLink::isOpen() const {
    return line_->isOpen();
}

qint32 SensorLink::baudRate() const {
    return line_->baudRate();
}

bool SensorLink::isNetworkPort() const {
    return onNetwork();
}

bool SensorLink::canChangeBaudRate() const {
    return !onNetwork() || network_->canChangeBaudRate();
}

QString SensorLink::lineError() const {
    return line_->failure();
}

// Returns a copy, which stays as it is when the next frame or command overwrites the shared words.
ReplyWords SensorLink::frameWords() const {
    ReplyWords words{};
    std::copy(std::begin(frameWords_), std::end(frameWords_), words.begin());
    return words;
}

// Leaves the framing on and both queues empty. Frames are cut by count alone, so old bytes in
// front would shift them: with 5 left over, the next 36 bytes would be 5 old and 31 new ones.
void SensorLink::configureLine() {
    flushInput();
    flushOutput();
    framing_ = true;
    flushInput();
    flushOutput();
}

void SensorLink::flushInput() {
    if (line_->isOpen())
        line_->clearInput();
}

void SensorLink::flushOutput() {
    if (line_->isOpen())
        line_->clearOutput();
}

int SensorLink::waitingBytes() const {
    // The cap matters to the raw reads, which pass this count as the length for buffers of
    // kQueueBytes.
    return line_->isOpen() ? static_cast<int>(std::min<qint64>(line_->bytesAvailable(), kQueueBytes)) : 0;
}

// Sends one command frame; true when the line took it whole. Only then is requestWritten emitted,
// so texts tied to that signal do not appear for a frame that a closed line or a short write kept
// back.
bool SensorLink::writeCommandFrame(std::uint16_t command, std::uint16_t argument, const std::uint16_t* data) {
    std::uint8_t bytes[frame::kFrameBytes];
    frame::EncodeCommand(bytes, command, argument, data);
    if (!line_->isOpen())
        return false;
    const qint64 written = line_->write(reinterpret_cast<const char*>(bytes), kFrameBytes);
    if (written != kFrameBytes)
        return false;
    emit requestWritten(command, argument);
    return true;
}

// A closed line, a count of zero or less and a write error all return 0; otherwise the count may
// be smaller than asked for.
int SensorLink::writeBytes(const std::uint8_t* data, int count) {
    if (!line_->isOpen() || count <= 0)
        return 0;
    const qint64 written = line_->write(reinterpret_cast<const char*>(data), count);
    return written <= 0 ? 0 : static_cast<int>(written);
}

int SensorLink::readBytes(std::uint8_t* data, int count) {
    if (!line_->isOpen() || count <= 0)
        return 0;
    const qint64 got = line_->read(reinterpret_cast<char*>(data), std::min(count, kQueueBytes));
    return got < 0 ? 0 : static_cast<int>(got);
}

// Adds what the driver still holds to what the port has already buffered: 20 bytes here and 16 in
// the driver give 36. A network line has no descriptor, and a failed ioctl counts as an empty
// driver.
int SensorLink::bytesReceived() const {
    int driver = 0;
    const int fd = line_->driverHandle();
    if (fd < 0 || ::ioctl(fd, FIONREAD, &driver) != 0)
        driver = 0;
    return std::min(waitingBytes() + driver, kQueueBytes);
}

const QSerialPort* SensorLink::serialPort() const {
    // Off the network serial_ exists, because useTransportFor makes it before it clears
    // onNetwork_.
    return onNetwork() ? nullptr : &serial_->port();
}

// One frame per 36 bytes waiting; whatever follows it is dropped with the input queue.
void SensorLink::onReadyRead() {
    // With the framing on, a wait can only end on a frame: the bytes of one still coming wake nobody.
    bool frameTaken = !framing_;
    // This state is left by endRawRead after a stopped raw read. If 128 bytes were due and 50 had
    // been read, 78 are still to come; they are left in the queue until all are there. A raw read
    // in progress does not get here, since takeLine cleared outstanding_ before it began.
    if (!framing_ && outstanding_ && outstanding_->rawBytes > 0 && waitingBytes() >= outstanding_->rawBytes) {
        // The late answer of a stopped raw read is in: dropped, and the line makes frames again.
        flushInput();
        outstanding_.reset();
        framing_ = true;
    } else if (framing_) {
        while (line_->isOpen() && line_->bytesAvailable() >= kFrameBytes) {
            std::uint8_t taken[frame::kFrameBytes];
            const qint64 got = line_->read(reinterpret_cast<char*>(taken), kFrameBytes);
            // A failed read returns -1, which as an unsigned length would be huge, so it is passed
            // on as 0 bytes.
            const int reply = frame::TakeReplyFrame(taken, static_cast<std::size_t>(std::max<qint64>(got, 0)),
                                                    replyFrame_, frameWords_);
            if (frameObserver_)
                frameObserver_(taken, static_cast<int>(std::max<qint64>(got, 0)));
            // A frame that is no known reply leaves the status and the outstanding request alone.
            // The waiting operation is still woken, finds its condition unmet and sleeps again.
            if (reply != frame::REPLY_NONE) {
                replyStatus_ = reply;
                outstanding_.reset();
            }
            flushInput();
            frameTaken = true;
        }
    }
    if (frameTaken)
        wakeOperation();
}

// The line closed itself on its first error and reports it once.
void SensorLink::onLineLost() {
    // The waits end with PortLost before portLost is emitted, so its slots run after the
    // operations have seen the loss.
    wakeOperation();
    emit portLost();
}

void SensorLink::wakeOperation() {
    // A wake-up fired resumes its operation at once, which may end other waits: fire only those still
    // waiting.
    const std::vector<LineWakeup*> waiting = waiters_;
    // The loop runs over a copy because a resumed operation removes its entry and may add another.
    // A copied pointer may by then belong to a wait that is gone, so it is looked up in the live
    // list before it is used.
    for (LineWakeup* wake : waiting)
        if (std::find(waiters_.begin(), waiters_.end(), wake) != waiters_.end())
            wake->fire();
}

// Notes that an answer may still come within one reply time-out. A rawBytes of 0 stands for a
// reply frame, a positive number for that many unframed bytes.
void SensorLink::markOutstanding(int rawBytes) {
    outstanding_ = Outstanding{Clock::now() + replyTimeout_, rawBytes};
}

void SensorLink::markRawOutstanding(int bytesToCome) {
    // With 128 of 128 bytes already read the difference is 0: the answer is complete and nothing
    // remains to wait for.
    if (bytesToCome > 0)
        markOutstanding(bytesToCome);
}

// Ends a raw read, with the framing on again unless bytes of it are still due. Those would
// otherwise be cut into 36-byte pieces and decoded as replies; onReadyRead or the next takeLine
// turns the framing on once they are dealt with.
void SensorLink::endRawRead() {
    rawReading_ = false;
    framing_ = !(outstanding_ && outstanding_->rawBytes > 0);
}

// Sleeps until `done` holds, the operation is stopped, the line closes or the time is up. `done`
// is tested first, so a reply that came together with a STOP still counts as Ok. Without an epoch
// the wait cannot be stopped, which drainOutput uses to let a frame leave whole.
QCoro::Task<Status> SensorLink::waitUntil(std::function<bool()> done, Clock::duration timeout,
                                          std::optional<std::uint64_t> epoch) {
    const auto start = Clock::now();
    const std::uint64_t closings = closings_;
    for (;;) {
        if (done())
            co_return Status::Ok;
        if (epoch && stopped(*epoch))
            co_return Status::Stopped;
        if (!line_->isOpen() || closings != closings_)
            co_return Status::PortLost;
        const auto elapsed = Clock::now() - start;
        if (elapsed > timeout)
            co_return Status::TimedOut;
        // Wake one millisecond after the deadline, so that the strict comparison above holds.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(timeout - elapsed);
        // Made anew for each round, because a wake-up fires once and a round may end on an event
        // that does not satisfy `done`.
        LineWakeup wake;
        QTimer deadline;
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &wake, &LineWakeup::fire);
        // With a timeout of 1500 ms and 1499.2 ms gone, the 0.8 ms left round up to 1 and the
        // timer gets 2 ms, so it wakes past the limit, not just before it.
        deadline.start(left + std::chrono::milliseconds(1));
        waiters_.push_back(&wake);
        co_await qCoro(&wake, &LineWakeup::fired);
        // The wake-up is destroyed at the end of this round; its pointer must leave the list
        // before that, also when the timer and not the line fired it.
        std::erase(waiters_, &wake);
    }
}

// Gives operations the line one at a time, in the order they asked. A caller has to check the
// status before it sends, and keep the returned HeldLine for as long as it uses the line or the
// shared buffers. With `settle` it first waits for the answer to a request that was stopped.
QCoro::Task<SensorLink::HeldLine> SensorLink::takeLine(std::uint64_t epoch, bool settle) {
    if (lineHeld_ || !queue_.empty()) {
        QueuedTurn waiting;
        queue_.push_back(&waiting);
        co_await qCoro(&waiting.wake, &LineWakeup::fired);
        if (!waiting.granted) // stop() emptied the queue
            co_return HeldLine{Status::Stopped, {}};
    }
    lineHeld_ = true;
    // From here the result carries the turn even if its status becomes Stopped or PortLost.
    HeldLine line{Status::Ok, LineTurn(this)};
    if (stopped(epoch))
        line.status = Status::Stopped;
    else if (!line_->isOpen())
        line.status = Status::PortLost;
    else if (settle && outstanding_) {
        // A request whose wait was stopped may still be answered: nothing else goes out before its answer
        // or its time-out.
        const auto left = outstanding_->deadline - Clock::now();
        if (left > Clock::duration::zero()) {
            const Status settled = co_await waitUntil([this] { return !outstanding_; }, left, epoch);
            // A time-out is no failure here: the old answer did not come, and the line is free for
            // the new request.
            if (settled == Status::Stopped || settled == Status::PortLost)
                line.status = settled;
        }
        outstanding_.reset();
        if (!framing_) { // a raw answer that did not come in time: what came of it goes
            flushInput();
            framing_ = true;
        }
    }
    co_return std::move(line);
}

// Passes the turn straight to the first in the queue. lineHeld_ stays true across the handover, so
// no operation started in between can slip in.
void SensorLink::releaseLine() {
    if (queue_.empty()) {
        lineHeld_ = false;
        return;
    }
    QueuedTurn* next = queue_.front();
    // Taken off the queue before it is fired, because firing resumes the next operation at once,
    // and that may run to its end and call releaseLine again.
    queue_.pop_front();
    next->granted = true;
    next->wake.fire();
}

// Waits until everything written has left: first the port's buffer, then the driver's queue, then
// the transmitter. All three stages share one reply time-out, counted from `start`. False means
// that time ran out or the line closed.
QCoro::Task<bool> SensorLink::drainOutput() {
    const auto start = Clock::now();
    const auto left = [&] { return replyTimeout_ - (Clock::now() - start); };
    // The port's own buffer: bytesWritten wakes the wait.
    if (line_->bytesToWrite() > 0 &&
        co_await waitUntil([this] { return !line_->isOpen() || line_->bytesToWrite() == 0; },
                           std::max<Clock::duration>(left(), Clock::duration::zero()),
                           std::nullopt) != Status::Ok)
        co_return false;
    if (!line_->isOpen())
        co_return false;
    // A network line has handed its bytes on once the socket took them.
    const int fd = line_->driverHandle();
    if (fd < 0)
        co_return true;
    // 10 bits a byte on the line: sleep about as long as the queued bytes need.
    const auto byteTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(10.0 / std::max<qint32>(line_->baudRate(), 1)));
    // A condition that is never met turns waitUntil into a sleep that still ends early when the
    // line closes.
    const auto never = [] { return false; };
    // At 9600 baud a byte takes about 1.04 ms, so 36 queued bytes mean a sleep of about 38.5 ms
    // with the extra millisecond. The queue is then asked again, as it may empty more slowly than
    // reckoned.
    for (int queued = serial::DriverOutputBytes(fd); queued > 0; queued = serial::DriverOutputBytes(fd)) {
        if (left() <= Clock::duration::zero())
            co_return false;
        const Status slept = co_await waitUntil(
            never, std::min<Clock::duration>(left(), queued * byteTime + std::chrono::milliseconds(1)),
            std::nullopt);
        // Checked after each sleep, since `fd` must not be used once the line has closed. A plain
        // time-out just means that the sleep is over.
        if (slept == Status::PortLost)
            co_return false;
    }
    // The last bytes in the UART itself: polled where the driver reports the transmitter, else tcdrain,
    // which by now waits at most for a hardware FIFO's worth.
    for (auto empty = serial::TransmitterEmpty(fd); empty; empty = serial::TransmitterEmpty(fd)) {
        if (*empty)
            co_return true;
        if (left() <= Clock::duration::zero())
            co_return false;
        const Status slept = co_await waitUntil(
            never, std::min<Clock::duration>(left(), byteTime + std::chrono::milliseconds(1)), std::nullopt);
        if (slept == Status::PortLost)
            co_return false;
    }
    // Reached when the driver cannot report its transmitter. Unlike the sleeps above, this call
    // blocks the thread.
    co_return ::tcdrain(fd) == 0;
}

// Sends one command and waits for its reply. The caller holds the turn and has put the data words
// into frameWords_; after Ok the same array holds the words of the reply. `awaited` makes the wait
// pass over replies of another kind, while `required` lets the first accepted reply end it and
// turns a wrong kind into WrongReply.
QCoro::Task<Status> SensorLink::transact(Transaction t, std::uint64_t epoch) {
    flushInput();
    if (t.flushOutput)
        flushOutput();
    // Must be cleared before the command goes out, or a reply from an earlier request would end
    // the wait at once.
    replyStatus_ = frame::REPLY_NONE;
    writeCommandFrame(t.command, t.argument, frameWords_);
    const Status status = co_await waitUntil(
        [this, &t] {
            const bool came = t.awaited < 0 ? replyStatus_ != frame::REPLY_NONE : replyStatus_ == t.awaited;
            // A frame shifted by stray bytes has neither the sync word nor the command's echo: the wait
            // goes on as if nothing had come.
            if (came && t.checkReplyHeader && !frame::IsReplyTo(replyFrame_, t.command)) {
                replyStatus_ = frame::REPLY_NONE;
                return false;
            }
            return came;
        },
        replyTimeout_, epoch);
    // The sensor may still answer the stopped request. Marked here, that answer is awaited by the
    // next takeLine and not mistaken for the reply to another command.
    if (status == Status::Stopped)
        markOutstanding(0);
    if (status == Status::Ok && t.required >= 0 && replyStatus_ != t.required)
        co_return Status::WrongReply;
    co_return status;
}

// The caller holds the turn. Ok means that the line took the whole frame, not that the sensor got
// it. The shared words are zero afterwards.
QCoro::Task<Outcome<>> SensorLink::writeDummyFrame() {
    std::fill(std::begin(frameWords_), std::end(frameWords_), std::uint16_t{0});
    // A frame still on its way (a run request written just before STOP) leaves whole first: a flush in the
    // middle of it would send the sensor a partial frame. Only what the line cannot send is dropped.
    if (!co_await drainOutput())
        flushOutput();
    // The late answer of a stopped raw read is counted whole before it is dropped: part of it flushed here
    // would leave the rest waiting for its time-out.
    if (!(outstanding_ && outstanding_->rawBytes > 0))
        flushInput();
    const bool written = writeCommandFrame(frame::CMD_DUMMY, 0, frameWords_);
    // The frame leaves the line before anything can flush the output.
    co_await drainOutput();
    co_return Outcome<>{written ? Status::Ok : Status::PortLost, {}};
}

QCoro::Task<Outcome<>> SensorLink::sendDummyFrame() {
    // Never settles: STOP sends it while a request may be outstanding, as the protocol has it.
    HeldLine line = co_await takeLine(stopEpoch_, false);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    co_return co_await writeDummyFrame();
}

QCoro::Task<Outcome<>> SensorLink::settleOutstanding() {
    // takeLine does all the work by settling; the turn is not used for anything else.
    HeldLine line = co_await takeLine(stopEpoch_);
    co_return Outcome<>{line.status, {}};
}

// Ends what runs or waits on the link, then sends the dummy frame if asked to. Operations started
// after this call are not affected.
QCoro::Task<Outcome<>> SensorLink::stop(StopSends sends) {
    // Raised before anything is woken, because the resumed operations compare their epoch with
    // this one.
    ++stopEpoch_;
    // Those waiting for the line end at once; the running operation at its next look at the line.
    const std::deque<QueuedTurn*> waiting = std::exchange(queue_, {});
    // These turns were not granted, which takeLine reads as Stopped. The queue was emptied first,
    // so a turn asked for by a resumed operation goes into the new queue and is not ended here.
    for (QueuedTurn* turn : waiting)
        turn->wake.fire();
    wakeOperation();
    if (sends == StopSends::Nothing)
        co_return Outcome<>{};
    // Asks for the line with the new epoch, so this STOP does not stop its own frame; it goes out
    // once the interrupted operation has given up the line.
    co_return co_await sendDummyFrame();
}

// Sends frame 0 of the parameters and looks for the sync word in the first two words of the
// answer. The set is taken by value, as the caller's copy may be gone while the coroutine sleeps.
QCoro::Task<Outcome<EchoWords>> SensorLink::echoCheck(params::ParameterSet set) {
    // Taken before the wait for the line, so that a STOP at any later point of the operation is
    // noticed.
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<EchoWords>{line.status, {}};
    params::PackFrame(set, 0, frameWords_);
    const Status status = co_await transact(
        {.command = frame::CMD_ECHO, .argument = 0, .required = frame::REPLY_GENERIC}, epoch);
    if (status != Status::Ok)
        co_return Outcome<EchoWords>{status, {}};
    frameWords_[0] = frame::WordAt(replyFrame_, 0);
    frameWords_[1] = frame::WordAt(replyFrame_, 1);
    const EchoWords echo{frameWords_[0], frameWords_[1]};
    // The sync word counts in either position. Without it the status is WrongReply, but both words
    // are still handed back for the caller to look at.
    const bool sync = echo.word0 == frame::kSyncWord || echo.word1 == frame::kSyncWord;
    co_return Outcome<EchoWords>{sync ? Status::Ok : Status::WrongReply, echo};
}

// Reads the unframed firmware text. After a time-out the result still holds what had come by then,
// along with the number of bytes that were waiting.
QCoro::Task<Outcome<FirmwareText>> SensorLink::readFirmwareText() {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<FirmwareText>{line.status, {}};
    // The text is no frame: with the framing off no 36-byte piece of it is decoded.
    framing_ = false;
    rawReading_ = true;
    flushInput();
    flushOutput();
    writeCommandFrame(frame::CMD_FIRMWARE_INFO, 0, frameWords_);
    const Status status =
        co_await waitUntil([this] { return waitingBytes() >= kFirmwareTextBytes; }, replyTimeout_, epoch);
    Outcome<FirmwareText> out{status, {}};
    out.value.bytesWaiting = waitingBytes();
    char bytes[kQueueBytes] = {};
    const qint64 got = line_->isOpen() ? line_->read(bytes, out.value.bytesWaiting) : 0;
    // The text ends at the first zero byte, at the end of what was read or at kFirmwareTextBytes,
    // whichever comes first.
    const std::size_t length = std::min<std::size_t>(
        strnlen(bytes, static_cast<std::size_t>(std::max<qint64>(got, 0))), kFirmwareTextBytes);
    out.value.text.assign(bytes, length);
    // Has to come before endRawRead, which decides by this mark whether the framing may go on.
    if (status == Status::Stopped)
        markRawOutstanding(kFirmwareTextBytes - static_cast<int>(std::max<qint64>(got, 0)));
    // This turns the framing on; endRawRead must follow, as it turns it off again when part of a
    // stopped answer is still due.
    configureLine();
    endRawRead();
    replyStatus_ = frame::REPLY_NONE;
    co_return out;
}

QCoro::Task<Outcome<profiles::HardwareInfo>> SensorLink::readHardwareInfo() {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<profiles::HardwareInfo>{line.status, {}};
    const Status status = co_await transact(
        {.command = frame::CMD_HARDWARE_INFO, .argument = 0, .required = frame::REPLY_GENERIC}, epoch);
    if (status != Status::Ok)
        co_return Outcome<profiles::HardwareInfo>{status, {}};
    const profiles::HardwareInfo info = profiles::ParseHardwareReply(replyFrame_);
    // The parsed values go back to the caller even when they are found faulty; the status tells
    // the two cases apart.
    co_return Outcome<profiles::HardwareInfo>{
        profiles::HardwareReplyFault(info) ? Status::WrongReply : Status::Ok, info};
}

QCoro::Task<Outcome<DataWords>> SensorLink::readParameterFrame(Memory memory, std::uint16_t frameIndex,
                                                               params::ParameterSet current) {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<DataWords>{line.status, {}};
    const auto command =
        static_cast<std::uint16_t>(memory == Memory::Eeprom ? frame::CMD_READ_EEPROM : frame::CMD_READ_RAM);
    // The request carries the current values of the same frame as its data; the reply then
    // overwrites them in frameWords_.
    params::PackFrame(current, frameIndex, frameWords_);
    // Run and record replies do not end this wait: only a generic reply is a parameter frame.
    const Status status = co_await transact({.command = command,
                                             .argument = frameIndex,
                                             .awaited = frame::REPLY_GENERIC,
                                             .checkReplyHeader = true},
                                            epoch);
    Outcome<DataWords> out{status, {}};
    // On any other status the result stays zero, since frameWords_ may still hold the values that
    // were sent.
    if (status == Status::Ok)
        std::copy(frameWords_, frameWords_ + frame::kDataWords, out.value.begin());
    co_return out;
}

QCoro::Task<Outcome<>> SensorLink::writeParameterFrame(Memory memory, std::uint16_t frameIndex,
                                                       params::ParameterSet set) {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    const auto command =
        static_cast<std::uint16_t>(memory == Memory::Eeprom ? frame::CMD_WRITE_EEPROM : frame::CMD_WRITE_RAM);
    params::PackFrame(set, frameIndex, frameWords_);
    // The output queue is not flushed here, so bytes that are still leaving are not cut off.
    const Status status = co_await transact(
        {.command = command, .argument = frameIndex, .awaited = frame::REPLY_GENERIC, .flushOutput = false},
        epoch);
    co_return Outcome<>{status, {}};
}

QCoro::Task<Outcome<ReplyWords>> SensorLink::runRequest() {
    co_return co_await requestRun(std::nullopt);
}

QCoro::Task<Outcome<ReplyWords>> SensorLink::runRequest(DataWords data) {
    co_return co_await requestRun(data);
}

QCoro::Task<Outcome<ReplyWords>> SensorLink::requestRun(std::optional<DataWords> data) {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<ReplyWords>{line.status, {}};
    // Without data of its own the request sends whatever the last command or reply left in
    // frameWords_.
    if (data)
        std::copy(data->begin(), data->end(), frameWords_);
    const Status status =
        co_await transact({.command = frame::CMD_RUN, .argument = 0, .awaited = frame::REPLY_RUN}, epoch);
    co_return Outcome<ReplyWords>{status, status == Status::Ok ? frameWords() : ReplyWords{}};
}

// Requests 64 words from index `start` and appends them to `out` if exactly 128 bytes came. The
// caller holds the turn and has turned the framing off.
QCoro::Task<Status> SensorLink::readVideoBlock(std::uint16_t start, std::uint16_t selector,
                                               std::uint64_t epoch, std::vector<std::uint16_t>& out) {
    flushOutput();
    flushInput();
    // The selector is the first data word and the rest are zero. A separate array leaves
    // frameWords_ untouched.
    const std::uint16_t data[frame::kDataWords] = {selector};
    writeCommandFrame(frame::CMD_VIDEO_BLOCK, start, data);
    const Status status =
        co_await waitUntil([this] { return waitingBytes() >= kBlockBytes; }, replyTimeout_, epoch);
    std::uint8_t bytes[kQueueBytes];
    // Takes all that is waiting, not just one block, so that surplus bytes show up as a wrong
    // length below.
    const qint64 got = line_->isOpen() ? line_->read(reinterpret_cast<char*>(bytes), waitingBytes()) : 0;
    if (status == Status::Stopped)
        markRawOutstanding(kBlockBytes - static_cast<int>(std::max<qint64>(got, 0)));
    if (status != Status::Ok)
        co_return status;
    if (got != kBlockBytes)
        co_return Status::WrongReply;
    for (int i = 0; i < kBlockWords; ++i)
        out.push_back(frame::WordAt(bytes, i));
    co_return Status::Ok;
}

// Reads consecutive blocks into one array and stops at the first that fails. The words of the
// blocks before it stay in the result, and blocksReceived counts them.
QCoro::Task<Outcome<VideoBlocks>> SensorLink::readVideoBlocks(int blocks, std::uint16_t selector) {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<VideoBlocks>{line.status, {}};
    // Block bytes stay in the input queue while the framing is off.
    framing_ = false;
    rawReading_ = true;
    flushInput();
    flushOutput();
    Outcome<VideoBlocks> out;
    for (int b = 0; b < blocks && out.status == Status::Ok; ++b) {
        // Every block request flushes the line first and would cut off the dummy frame STOP sends.
        if (stopped(epoch)) {
            out.status = Status::Stopped;
            break;
        }
        // Block 0 starts at word 0, block 3 at word 192; 16 blocks cover 1024 words.
        out.status = co_await readVideoBlock(static_cast<std::uint16_t>(b * kBlockWords), selector, epoch,
                                             out.value.words);
        if (out.status == Status::Ok)
            ++out.value.blocksReceived;
    }
    // The loop is left by its condition or by break, so each way out passes here and the framing
    // is not left off by mistake.
    endRawRead();
    co_return out;
}

QCoro::Task<Outcome<ReplyWords>> SensorLink::recordRequest(params::ParameterSet set) {
    const auto epoch = stopEpoch_;
    HeldLine line = co_await takeLine(epoch);
    if (line.status != Status::Ok)
        co_return Outcome<ReplyWords>{line.status, {}};
    params::PackFrame(set, 0, frameWords_);
    const Status status = co_await transact(
        {.command = frame::CMD_RECORD, .argument = 0, .required = frame::REPLY_RECORD}, epoch);
    co_return Outcome<ReplyWords>{status, status == Status::Ok ? frameWords() : ReplyWords{}};
}

// Drops what came or waits to leave and clears the reply status, so that takeSentRecord cannot
// return a record from before this call.
QCoro::Task<Outcome<>> SensorLink::forgetSentRecords() {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    flushInput();
    flushOutput();
    replyStatus_ = frame::REPLY_NONE;
    co_return Outcome<>{};
}

// Hands over a record that onReadyRead has already stored; it sends nothing and does not wait for
// one. No record is not an error: the status is Ok and the value empty.
QCoro::Task<Outcome<std::optional<ReplyWords>>> SensorLink::takeSentRecord(bool flushOutputQueue) {
    using Taken = Outcome<std::optional<ReplyWords>>;
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Taken{line.status, std::nullopt};
    if (replyStatus_ != frame::REPLY_RECORD)
        co_return Taken{};
    // Cleared so that the same record is not handed over twice.
    replyStatus_ = frame::REPLY_NONE;
    if (flushOutputQueue)
        flushOutput();
    // Decoded again from the frame itself: the frame words may have been cleared since (a dummy frame).
    ReplyWords words{};
    if (frame::DecodeReply(replyFrame_, words.data()) != frame::REPLY_RECORD)
        co_return Taken{};
    co_return Taken{Status::Ok, words};
}

QCoro::Task<Outcome<>> SensorLink::saveAutoThreshold(std::uint16_t threshold, std::uint16_t curveSwitch) {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    std::fill(std::begin(frameWords_), std::end(frameWords_), std::uint16_t{0});
    // The threshold travels as the argument, the curve switch as the first data word; the other
    // words are zero.
    frameWords_[0] = curveSwitch;
    const Status status =
        co_await transact({.command = frame::CMD_SAVE_AUTO_VTHD, .argument = threshold}, stopEpoch_);
    co_return Outcome<>{status, {}};
}

// The common part of the commands below that a generic reply confirms. The caller must hold the
// turn and have filled frameWords_.
QCoro::Task<Outcome<>> SensorLink::exchange(std::uint16_t command, std::uint16_t argument) {
    const Status status = co_await transact(
        {.command = command, .argument = argument, .awaited = frame::REPLY_GENERIC}, stopEpoch_);
    co_return Outcome<>{status, {}};
}

QCoro::Task<Outcome<>> SensorLink::teach(DataWords para0) {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    std::copy(para0.begin(), para0.end(), frameWords_);
    // Awaited here and not passed on as a task, so that `line` keeps the turn until the reply is
    // in.
    co_return co_await exchange(frame::CMD_TEACH, 0);
}

QCoro::Task<Outcome<>> SensorLink::resetExtremes() {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    co_return co_await exchange(frame::CMD_RESET_MAXMIN, 0);
}

QCoro::Task<Outcome<CalibrationSlopes>> SensorLink::calibration(Calibration step, CalibrationSlopes slopes) {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<CalibrationSlopes>{line.status, {}};
    // Only the Save step sends slopes. The other steps send the shared words as they are, and the
    // step itself is the argument.
    if (step == Calibration::Save) {
        std::fill(std::begin(frameWords_), std::end(frameWords_), std::uint16_t{0});
        PutSlopeWords(slopes, frameWords_);
    }
    const Outcome<> done = co_await exchange(frame::CMD_CALIBRATION, static_cast<std::uint16_t>(step));
    Outcome<CalibrationSlopes> out{done.status, {}};
    // By now frameWords_ holds the reply, so these are the sensor's slopes and not the ones sent.
    if (done.ok())
        out.value = SlopesFromWords(frameWords_);
    co_return out;
}

QCoro::Task<Outcome<>> SensorLink::changeObjective(std::uint16_t objectiveType) {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<>{line.status, {}};
    co_return co_await exchange(frame::CMD_OBJECTIVE, objectiveType);
}

// Changes the rate on the sensor first and on this side after it. The command and its confirmation
// both pass at the old rate; without the confirmation this side stays at that rate.
QCoro::Task<Outcome<int>> SensorLink::changeBaudRate(std::uint16_t baudIndex) {
    HeldLine line = co_await takeLine(stopEpoch_);
    if (line.status != Status::Ok)
        co_return Outcome<int>{line.status, 0};
    // A sensor at a new rate behind a server that keeps its own would be lost: nothing is sent.
    if (!canChangeBaudRate())
        co_return Outcome<int>{Status::WrongReply, serial::ERR_INVALID_PARAMETER};
    std::fill(std::begin(frameWords_), std::end(frameWords_), std::uint16_t{0});
    const Outcome<> confirmed = co_await exchange(frame::CMD_SET_BAUDRATE, baudIndex);
    if (!confirmed.ok())
        co_return Outcome<int>{confirmed.status, 0};
    flushInput();
    flushOutput();
    if (onNetwork()) {
        // The server's line follows the sensor; the connection stays.
        const bool set = co_await network_->setBaudRate(BaudRateForIndex(baudIndex), replyTimeout_);
        co_return Outcome<int>{set ? Status::Ok : Status::PortLost, set ? serial::OPEN_OK : serial::ERR_IO};
    }
    // A serial port is closed and opened again at the new rate. If that fails the line stays
    // closed, and the caller gets PortLost with the open result as the value.
    const int result = open(BaudRateForIndex(baudIndex));
    co_return Outcome<int>{result < 0 ? Status::PortLost : Status::Ok, result};
}

} // namespace sensorlink
