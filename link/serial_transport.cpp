#include "link/serial_transport.h"

#include "link/transmit_queue.h"

#include "core/port_diagnosis.h"
#include "link/open_result.h"

#include <QFileInfo>

namespace sensorlink {

SerialTransport::SerialTransport(QObject* parent) : LineTransport(parent), port_(this) {
    connect(&port_, &QSerialPort::readyRead, this, &SerialTransport::readyRead);
    connect(&port_, &QSerialPort::bytesWritten, this, &SerialTransport::bytesWritten);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialTransport::onError);
}

SerialTransport::~SerialTransport() {
    port_.close();
}

int SerialTransport::open(const QString& path, qint32 baudRate, int readBufferBytes) {
    port_.close();
    failure_.clear();
    if (!QFileInfo::exists(path))
        return serial::ERR_NO_PORT;
    // A directory or a regular file is no serial device: it is not locked nor opened as one.
    const portcheck::PathKind kind = portcheck::ClassifyPath(path.toStdString());
    if (kind != portcheck::PathKind::CharacterDevice && kind != portcheck::PathKind::Unknown) {
        failure_ = QString::fromStdString(portcheck::NotSerialDeviceText(path.toStdString(), kind));
        return serial::ERR_CANNOT_OPEN;
    }
    port_.setPortName(QFileInfo(path).canonicalFilePath());
    port_.setBaudRate(baudRate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(readBufferBytes);
    if (!port_.open(QIODevice::ReadWrite)) {
        failure_ = port_.errorString();
        return serial::OpenResultForError(port_.error());
    }
    return serial::OPEN_OK;
}

qint64 SerialTransport::write(const char* data, qint64 size) {
    const qint64 written = port_.write(data, size);
    if (written > 0)
        port_.flush(); // hand the bytes to the driver now, without waiting
    return written;
}

// The first read or resource error closes the port and is reported once: a hung-up tty otherwise floods
// the event loop with read errors.
void SerialTransport::onError(QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError)
        return;
    if (!port_.isOpen())
        return;
    // The text is taken before close(), which resets the port's error string.
    failure_ = port_.errorString();
    port_.close();
    emit lost();
}

void SerialTransport::clearOutput() {
    // A closed port has no valid handle for the driver query below.
    if (!port_.isOpen())
        return;
    // Bytes may wait in Qt's buffer or in the driver; a driver answer of -1 counts as nothing
    // waiting.
    if (port_.bytesToWrite() > 0 || serial::DriverOutputBytes(static_cast<int>(port_.handle())) > 0)
        port_.clear(QSerialPort::Output);
}

} // namespace sensorlink
