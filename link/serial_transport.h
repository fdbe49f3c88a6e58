// The sensor's line on a local serial port: 8N1, no flow control and a 4096-byte read buffer.
#pragma once
#include "link/line_transport.h"

#include <QSerialPort>

namespace sensorlink {

class SerialTransport : public LineTransport {
    Q_OBJECT
  public:
    explicit SerialTransport(QObject* parent = nullptr);
    ~SerialTransport() override;

    // Opens `path` at `baudRate`; 0 or a negative open result (link/open_result.h).
    int open(const QString& path, qint32 baudRate, int readBufferBytes);

    bool isOpen() const override { return port_.isOpen(); }
    void close() override { port_.close(); }
    qint64 bytesAvailable() const override { return port_.bytesAvailable(); }
    qint64 read(char* data, qint64 maxSize) override { return port_.read(data, maxSize); }
    qint64 write(const char* data, qint64 size) override;
    void clearInput() override { port_.clear(QSerialPort::Input); }
    // Only where something of ours still waits to leave: flushing an empty queue changes nothing on a
    // UART, but on a pseudo-terminal it would drop what the other side has not read yet.
    void clearOutput() override;
    qint64 bytesToWrite() const override { return port_.bytesToWrite(); }
    qint32 baudRate() const override { return port_.baudRate(); }
    int driverHandle() const override { return isOpen() ? static_cast<int>(port_.handle()) : -1; }
    const QSerialPort& port() const { return port_; }

  private:
    void onError(QSerialPort::SerialPortError error);

    QSerialPort port_;
};

} // namespace sensorlink
