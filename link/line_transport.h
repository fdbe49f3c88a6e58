// What a sensor link needs of its line, whether a local serial port or a connection to a network serial
// server: bytes in and out, the queues cleared, and one report when the line goes away.
#pragma once
#include <QObject>
#include <QString>

namespace sensorlink {

class LineTransport : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    // Closes the line without reporting it lost.
    virtual void close() = 0;
    // Received data bytes waiting to be read.
    virtual qint64 bytesAvailable() const = 0;
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    // Hands the bytes to the line now, without waiting; the count of data bytes taken, or -1.
    virtual qint64 write(const char* data, qint64 size) = 0;
    // Drops what was received and not read, and what waits to leave where that is possible. Neither costs
    // a round trip on the wire.
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;
    // Bytes the line has taken and not yet handed on.
    virtual qint64 bytesToWrite() const = 0;
    virtual qint32 baudRate() const = 0;
    // The descriptor of a local device, whose driver queue and transmitter a drain waits for; -1 for a
    // network line, whose bytes are gone once the socket took them.
    virtual int driverHandle() const { return -1; }
    // Why the last open failed or the line was lost; empty when nothing failed.
    const QString& failure() const { return failure_; }

  signals:
    void readyRead();
    void bytesWritten();
    // The line went away: reported once, the line is already closed.
    void lost();

  protected:
    QString failure_;
};

} // namespace sensorlink
