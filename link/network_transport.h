// The sensor's line through a network serial server: `tcp://HOST:PORT` is a raw socket whose line settings
// the server keeps; `rfc2217://HOST:PORT` is Telnet in binary mode with the COM-PORT-OPTION, through which
// the line is set to 8N1 without flow control and its baud rate changed. Connecting never blocks: open()
// is a coroutine. A server that goes away is reported once with its reason.
#pragma once
#include "core/port_address.h"
#include "core/telnet_codec.h"
#include "link/line_transport.h"

#include <QByteArray>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace sensorlink {

class NetworkTransport : public LineTransport {
    Q_OBJECT
  public:
    // Received data held for the link at most, as a serial port's read buffer; the rest waits in the socket.
    static constexpr int kInputBytes = 4096;
    // Bytes the socket may hold from the server, and replies to the server left unsent, at most.
    static constexpr int kSocketBufferBytes = 65536;

    NetworkTransport(PortAddress address, QObject* parent = nullptr);
    ~NetworkTransport() override;

    // Connects within `timeout` and, on an RFC 2217 server, agrees the options and sets the line to
    // `baudRate`, 8N1, no flow control. 0 or a negative open result (link/open_result.h), the reason in
    // failure(). A close() meanwhile ends it with ERR_PORT_NOT_OPEN.
    QCoro::Task<int> open(qint32 baudRate, std::chrono::milliseconds timeout);
    // Sets the server's line rate (RFC 2217); its reply is awaited at most `timeout`, and not required, as
    // some servers do not answer every request. False when the line cannot change its rate.
    QCoro::Task<bool> setBaudRate(qint32 baudRate, std::chrono::milliseconds timeout);
    // Only an RFC 2217 server that agreed to the COM-PORT-OPTION changes its line settings.
    bool canChangeBaudRate() const;
    PortKind kind() const { return address_.kind; }
    // Another server for the next open; only while closed.
    void setAddress(PortAddress address);

    bool isOpen() const override { return state_ == State::Open; }
    void close() override;
    qint64 bytesAvailable() const override { return input_.size(); }
    qint64 read(char* data, qint64 maxSize) override;
    qint64 write(const char* data, qint64 size) override;
    void clearInput() override;
    // Bytes the socket took are on their way and cannot be called back; dropping part of an escaped
    // sequence would break the Telnet stream. Nothing to clear.
    void clearOutput() override {}
    qint64 bytesToWrite() const override { return socket_.bytesToWrite(); }
    qint32 baudRate() const override { return baud_; }

  signals:
    // Something an open or a rate change may wait for happened: connected, bytes came, the socket failed.
    void progressed();

  private:
    enum class State { Closed, Connecting, Open };
    using Clock = std::chrono::steady_clock;

    // Moves bytes from the socket through the Telnet session into the input, up to kInputBytes; with
    // `keep` false the data is dropped (the negotiation goes on).
    void pull(bool keep);
    void sendToServer(const telnet::Bytes& bytes);
    // Hands all bytes on: true unless the connection failed.
    bool send(const char* data, qint64 size);
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void lose(const char* reason);
    QCoro::Task<bool> waitFor(std::function<bool()> done, Clock::time_point deadline, std::uint64_t attempt);

    PortAddress address_;
    QTcpSocket socket_;
    State state_ = State::Closed;
    std::uint64_t attempt_ = 0; // counts opens and closes: a wait of an earlier one ends
    qint32 baud_ = 0;
    std::optional<telnet::Session> session_;
    QByteArray input_;
    telnet::Bytes data_, reply_, escaped_;
    std::optional<QAbstractSocket::SocketError> connectError_;
};

} // namespace sensorlink
