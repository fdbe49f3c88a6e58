/*
 * Carries the sensor line over a TCP socket, either raw or through a Telnet session that decodes
 * what arrives and escapes what leaves. Received bytes pass from the socket through pull() into
 * input_, which read() drains. Opening and changing the rate suspend in waitFor(), which
 * progressed() wakes, so the socket handlers record what happened before they emit it. attempt_
 * ties each wait to its open, and a later close() or open() ends it.
 */
#include "link/network_transport.h"

#include "core/status_texts.h"
#include "link/line_wakeup.h"
#include "link/open_result.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

#include <sys/socket.h>

namespace sensorlink {

namespace {

constexpr qint64 kChunkBytes = 4096;
// A server's reply to a line setting is awaited this long at most during an open.
constexpr auto kSettingsReplyWait = std::chrono::milliseconds(1000);

struct ErrorMeaning {
    const char* reason;
    int openResult;
};

ErrorMeaning MeaningOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {Text(Msg::ServerRefused), serial::ERR_CANNOT_OPEN};
    case QAbstractSocket::HostNotFoundError:
        return {Text(Msg::ServerNotFound), serial::ERR_NO_PORT};
    case QAbstractSocket::RemoteHostClosedError:
        return {Text(Msg::ServerClosed), serial::ERR_IO};
    case QAbstractSocket::SocketTimeoutError:
        return {Text(Msg::ServerNoAnswer), serial::ERR_TIMEOUT};
    default:
        return {Text(Msg::ServerFailed), serial::ERR_IO};
    }
}

} // namespace

NetworkTransport::NetworkTransport(PortAddress address, QObject* parent)
    : LineTransport(parent), address_(std::move(address)), socket_(this) {
    // With a cap, data nobody reads backs up into TCP, which slows the server instead of growing
    // memory here.
    socket_.setReadBufferSize(kSocketBufferBytes);
    connect(&socket_, &QTcpSocket::connected, this, &NetworkTransport::progressed);
    connect(&socket_, &QTcpSocket::readyRead, this, &NetworkTransport::onReadyRead);
    connect(&socket_, &QTcpSocket::bytesWritten, this, &NetworkTransport::bytesWritten);
    connect(&socket_, &QTcpSocket::disconnected, this, &NetworkTransport::onDisconnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &NetworkTransport::onError);
}

NetworkTransport::~NetworkTransport() {
    // Set first: abort() can emit disconnected, and lose() then returns without emitting lost()
    // from an object being destroyed.
    state_ = State::Closed;
    socket_.abort();
}

void NetworkTransport::setAddress(PortAddress address) {
    if (state_ == State::Closed)
        address_ = std::move(address);
}

void NetworkTransport::close() {
    // A suspended wait holds the old number, so it gives up when progressed() below wakes it. The
    // state changes before abort() so that a resulting disconnected is not taken for a lost line.
    ++attempt_;
    state_ = State::Closed;
    socket_.abort();
    input_.clear();
    session_.reset();
    emit progressed();
}

QCoro::Task<bool> NetworkTransport::waitFor(std::function<bool()> done, Clock::time_point deadline,
                                            std::uint64_t attempt) {
    for (;;) {
        // Checked before done(), whose conditions may use session_, which close() and lose()
        // reset.
        if (attempt != attempt_ || state_ == State::Closed)
            co_return false;
        if (done())
            co_return true;
        if (connectError_) // the connection failed or ended while it was being set up
            co_return false;
        // Rounded up, so 0.4 ms left becomes a 1 ms timer; rounding down would give 0 and end the
        // wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            co_return false;
        // A wake-up fires only once, so each round makes its own; leaving the round destroys it
        // and the timer together with their connections.
        LineWakeup wake;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &wake, &LineWakeup::fire);
        connect(this, &NetworkTransport::progressed, &wake, &LineWakeup::fire);
        timer.start(left);
        co_await qCoro(&wake, &LineWakeup::fired);
    }
}

QCoro::Task<int> NetworkTransport::open(qint32 baudRate, std::chrono::milliseconds timeout) {
    close();
    failure_.clear();
    if (!address_.valid || address_.kind == PortKind::Serial) {
        failure_ = Text(Msg::ServerAddressInvalid);
        co_return serial::ERR_INVALID_PORT;
    }
    const std::uint64_t attempt = ++attempt_;
    // One deadline covers connecting and negotiating: with 3000 ms, a connection that takes 2000
    // ms leaves 1000 ms for the Telnet options.
    const auto deadline = Clock::now() + timeout;
    state_ = State::Connecting;
    connectError_.reset();
    baud_ = baudRate;
    socket_.connectToHost(QString::fromStdString(address_.host), address_.port);
    const bool connected = co_await waitFor(
        [this] { return socket_.state() == QAbstractSocket::ConnectedState; }, deadline, attempt);
    // Compared again after each wait in this method: a later close() or open() owns the socket and
    // the state by then, so this one leaves without touching either.
    if (attempt != attempt_)
        co_return serial::ERR_PORT_NOT_OPEN;
    if (!connected || connectError_) {
        const ErrorMeaning m = connectError_ ? MeaningOf(*connectError_)
                                             : ErrorMeaning{Text(Msg::ServerNoAnswer), serial::ERR_TIMEOUT};
        close();
        failure_ = m.reason;
        co_return m.openResult;
    }
    // Requests are 36 bytes each, and each waits for its answer: nothing is held back to fill a segment.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (address_.kind == PortKind::Rfc2217) {
        session_.emplace(true);
        sendToServer(session_->Start());
        pull(false); // a greeting that came with the connection
        const bool answered = co_await waitFor(
            [this] { return session_->comPortAgreed() || session_->comPortRefused(); }, deadline, attempt);
        if (attempt != attempt_)
            co_return serial::ERR_PORT_NOT_OPEN;
        // A refusal counts as an answer too: the open goes on and succeeds, without sending line
        // settings.
        if (!answered) {
            const ErrorMeaning m = connectError_
                                       ? MeaningOf(*connectError_)
                                       : ErrorMeaning{Text(Msg::ServerNoAnswer), serial::ERR_TIMEOUT};
            close();
            failure_ = m.reason;
            co_return m.openResult;
        }
        if (session_->comPortAgreed()) {
            // Taken before sending, so that only a reply arriving afterwards ends the wait.
            const int before = session_->replies(telnet::CPC_SET_BAUDRATE);
            sendToServer(telnet::LineSettings8N1(static_cast<std::uint32_t>(baudRate)));
            // The rate's reply shows the server took the settings; one that does not answer still works.
            co_await waitFor([this, before] { return session_->replies(telnet::CPC_SET_BAUDRATE) > before; },
                             std::min(deadline, Clock::now() + kSettingsReplyWait), attempt);
            if (attempt != attempt_)
                co_return serial::ERR_PORT_NOT_OPEN;
            // The wait's result is ignored, since silence is allowed; a broken connection is
            // caught here instead.
            if (connectError_) {
                const ErrorMeaning m = MeaningOf(*connectError_);
                close();
                failure_ = m.reason;
                co_return m.openResult;
            }
        }
    }
    input_.clear();
    state_ = State::Open;
    co_return serial::OPEN_OK;
}

bool NetworkTransport::canChangeBaudRate() const {
    return address_.kind == PortKind::Rfc2217 && session_ && session_->comPortAgreed();
}

QCoro::Task<bool> NetworkTransport::setBaudRate(qint32 baudRate, std::chrono::milliseconds timeout) {
    if (!isOpen() || !canChangeBaudRate())
        co_return false;
    const int before = session_->replies(telnet::CPC_SET_BAUDRATE);
    sendToServer(telnet::SetBaudRate(static_cast<std::uint32_t>(baudRate)));
    // Recorded without waiting for confirmation. From here on the result is false only when the
    // line is no longer open after the wait.
    baud_ = baudRate;
    co_await waitFor([this, before] { return session_->replies(telnet::CPC_SET_BAUDRATE) > before; },
                     Clock::now() + timeout, attempt_);
    co_return isOpen();
}

void NetworkTransport::sendToServer(const telnet::Bytes& bytes) {
    // A server that floods requests and never reads its answers gets no more of them.
    if (bytes.empty() || socket_.bytesToWrite() > kSocketBufferBytes)
        return;
    send(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

bool NetworkTransport::send(const char* data, qint64 size) {
    // Straight into the kernel while nothing waits before it: the socket's own buffer would switch its
    // write notifier on and off for every request, each time a wake-up of the event loop.
    qint64 sent = 0;
    // Sending directly needs an empty queue, or new bytes would overtake queued ones. If the
    // kernel takes 20 of 36 bytes, the other 16 go through the socket. MSG_NOSIGNAL keeps a closed
    // peer from raising SIGPIPE.
    if (socket_.bytesToWrite() == 0) {
        const ssize_t n = ::send(static_cast<int>(socket_.socketDescriptor()), data,
                                 static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = n;
    }
    if (sent == size)
        return true;
    // The rest, and any error, go the socket's way: it reports a broken connection.
    const qint64 queued = socket_.write(data + sent, size - sent);
    socket_.flush();
    return queued == size - sent;
}

void NetworkTransport::pull(bool keep) {
    char chunk[kChunkBytes];
    for (;;) {
        // With 4000 bytes held, at most 96 more are read and the rest stays in the socket; when
        // dropping, the room never shrinks and the loop empties the socket.
        const qint64 room = keep ? kInputBytes - input_.size() : kChunkBytes;
        if (room <= 0 || socket_.bytesAvailable() <= 0)
            return;
        const qint64 got = socket_.read(chunk, std::min(room, kChunkBytes));
        if (got <= 0)
            return;
        if (!session_) {
            if (keep)
                input_.append(chunk, got);
            continue;
        }
        // Decoding never makes more data than it took in: the input stays within its room.
        data_.clear();
        reply_.clear();
        session_->Feed(reinterpret_cast<const std::uint8_t*>(chunk), static_cast<std::size_t>(got), data_,
                       reply_);
        sendToServer(reply_);
        if (keep)
            input_.append(reinterpret_cast<const char*>(data_.data()), static_cast<qsizetype>(data_.size()));
    }
}

void NetworkTransport::onReadyRead() {
    if (state_ == State::Closed)
        return;
    const qint64 before = input_.size();
    pull(state_ == State::Open);
    if (state_ != State::Open) {
        emit progressed();
        return;
    }
    emit progressed();
    // Bytes that were only Telnet negotiation, or found no room, add nothing to the input and are
    // not announced.
    if (input_.size() > before)
        emit readyRead();
}

// The refill emits no readyRead(), so a reader goes by bytesAvailable() afterwards: with 4096
// bytes held and 500 plain ones in the socket, reading 1000 leaves 3096, then 3596.
qint64 NetworkTransport::read(char* data, qint64 maxSize) {
    const qint64 n = std::min<qint64>(maxSize, input_.size());
    if (n <= 0)
        return 0;
    std::copy(input_.constData(), input_.constData() + n, data);
    input_.remove(0, n);
    if (state_ == State::Open)
        pull(true); // what waited in the socket for room
    return n;
}

qint64 NetworkTransport::write(const char* data, qint64 size) {
    if (state_ != State::Open || size < 0)
        return -1;
    if (!session_)
        return send(data, size) ? size : -1;
    // Telnet sends a data byte 0xFF twice: 36 bytes with one of them leave as 37, yet the caller
    // is told 36, its own count.
    escaped_.clear();
    telnet::AppendEscaped(reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size),
                          escaped_);
    return send(reinterpret_cast<const char*>(escaped_.data()), static_cast<qint64>(escaped_.size())) ? size
                                                                                                      : -1;
}

void NetworkTransport::clearInput() {
    input_.clear();
    // What the socket still holds is dropped too, but by way of pull(), so Telnet commands among
    // it still reach the session.
    if (state_ == State::Open)
        pull(false);
}

void NetworkTransport::onDisconnected() {
    // During an open the failure is only recorded; open() wakes, closes the socket and returns the
    // matching code.
    if (state_ == State::Connecting) {
        connectError_ = QAbstractSocket::RemoteHostClosedError;
        emit progressed();
        return;
    }
    lose(Text(Msg::ServerClosed));
}

void NetworkTransport::onError(QAbstractSocket::SocketError error) {
    if (state_ == State::Connecting) {
        if (!connectError_)
            connectError_ = error;
        emit progressed();
        return;
    }
    lose(MeaningOf(error).reason);
}

// One break can raise both errorOccurred and disconnected; the first closes the state, so the
// second returns at once and keeps the first reason. lost() goes last, when failure() is set and
// the line already closed.
void NetworkTransport::lose(const char* reason) {
    if (state_ != State::Open)
        return;
    state_ = State::Closed;
    failure_ = reason;
    socket_.abort();
    session_.reset();
    input_.clear();
    emit progressed();
    emit lost();
}

} // namespace sensorlink
