#include "serial_port.h"

#include "core/settings_values.h"
#include "link/link_state.h"
#include "link/open_result.h"
#include "link/transmit_queue.h"
#include "link/wait.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

PortState gPort;

PortState& State() {
    return gPort;
}

QSerialPort* Port(int number) {
    PortState& s = State();
    if (!s.port || s.number != number || !s.port->isOpen())
        return nullptr;
    return s.port;
}

void OnReadyRead() {
    PortState& s = State();
    // The handler reads and flushes; a second notification while it runs is not needed.
    if (!s.handler || s.inHandler || !s.port)
        return;
    while (s.handler && s.port && s.port->isOpen() && s.port->bytesAvailable() >= s.notifyCount) {
        s.inHandler = true;
        const qint64 before = s.port->bytesAvailable();
        s.handler(s.number);
        s.inHandler = false;
        if (!s.port || !s.port->isOpen() || s.port->bytesAvailable() >= before)
            break; // the handler took nothing: do not loop on it
    }
}

// The first read or resource error closes the port and is reported once: a hung-up device otherwise
// floods the event loop with errors.
void OnError(QSerialPort::SerialPortError error) {
    PortState& s = State();
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError)
        return;
    if (!s.port || !s.port->isOpen())
        return;
    const std::string reason = s.port->errorString().toStdString();
    const int number = s.number;
    s.port->close();
    if (s.lostHandler)
        s.lostHandler(number, reason);
}

} // namespace

void ResetPortState() {
    QSerialPort* port = gPort.port;
    gPort = PortState{};
    if (port) {
        port->close();
        delete port;
    }
}

void SetPortMap(const std::map<int, std::string>& map) {
    State().portMap = map;
}

const std::map<int, std::string>& PortMap() {
    return State().portMap;
}

const OpenFailure& LastOpenFailure() {
    return State().lastFailure;
}

std::string DevicePathForPort(int port) {
    return settings::DevicePathForPort(State().portMap, port);
}

int OpenCom(int port, int baud) {
    PortState& s = State();
    CloseCom(s.number);
    s.lastFailure = {};
    if (port < 1 || port > 255)
        return s.lastFailure.result = ERR_INVALID_PORT;
    const QString device = QString::fromStdString(DevicePathForPort(port));
    s.lastFailure.device = device.toStdString();
    if (!QFileInfo::exists(device))
        return s.lastFailure.result = ERR_NO_PORT;
    if (!s.port) {
        s.port = new QSerialPort(QCoreApplication::instance());
        QObject::connect(s.port, &QSerialPort::readyRead, s.port, &OnReadyRead);
        QObject::connect(s.port, &QSerialPort::errorOccurred, s.port, &OnError);
    }
    const QString target = QFileInfo(device).canonicalFilePath();
    s.port->setPortName(target);
    s.port->setBaudRate(baud);
    s.port->setDataBits(QSerialPort::Data8);
    s.port->setParity(QSerialPort::NoParity);
    s.port->setStopBits(QSerialPort::OneStop);
    s.port->setFlowControl(QSerialPort::NoFlowControl);
    s.port->setReadBufferSize(kQueueSize);
    if (!s.port->open(QIODevice::ReadWrite)) {
        // Qt reports a device locked by another program as a permission error too: ask the system.
        s.lastFailure.permission =
            s.port->error() == QSerialPort::PermissionError &&
            faccessat(AT_FDCWD, target.toLocal8Bit().constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
            errno == EACCES;
        return s.lastFailure.result = OpenResultForError(s.port->error());
    }
    s.number = port;
    s.device = target.toStdString();
    return OPEN_OK;
}

void CloseCom(int port) {
    PortState& s = State();
    if (s.port && s.number == port && s.port->isOpen())
        s.port->close();
}

bool IsOpen(int port) {
    return Port(port) != nullptr;
}

int ComWrt(int port, const std::uint8_t* data, int n) {
    QSerialPort* p = Port(port);
    if (!p || n <= 0)
        return 0;
    const qint64 written = p->write(reinterpret_cast<const char*>(data), n);
    if (written <= 0)
        return 0;
    p->flush(); // hand the bytes to the driver now, without waiting
    return static_cast<int>(written);
}

int ComRd(int port, std::uint8_t* data, int n) {
    QSerialPort* p = Port(port);
    if (!p || n <= 0)
        return 0;
    const qint64 got = p->read(reinterpret_cast<char*>(data), std::min(n, kQueueSize));
    return got < 0 ? 0 : static_cast<int>(got);
}

int GetInQLen(int port) {
    QSerialPort* p = Port(port);
    return p ? static_cast<int>(std::min<qint64>(p->bytesAvailable(), kQueueSize)) : 0;
}

int ReceivedBytes(int port) {
    QSerialPort* p = Port(port);
    int driver = 0;
    if (!p || ::ioctl(static_cast<int>(p->handle()), FIONREAD, &driver) != 0)
        driver = 0;
    return std::min(GetInQLen(port) + driver, kQueueSize);
}

void FlushInQ(int port) {
    if (QSerialPort* p = Port(port))
        p->clear(QSerialPort::Input);
}

void FlushOutQ(int port) {
    if (QSerialPort* p = Port(port))
        p->clear(QSerialPort::Output);
}

bool DrainOutQ(int port, double timeoutSeconds) {
    QSerialPort* p = Port(port);
    if (!p)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const auto left = [&] {
        return timeoutSeconds -
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The port's own buffer: bytesWritten wakes the wait (which always waits for one event first, so it is
    // entered only when there is something to wait for).
    if (p->bytesToWrite() > 0 &&
        !WaitUntil([p] { return !p->isOpen() || p->bytesToWrite() == 0; }, std::max(left(), 0.0)))
        return false;
    if (!p->isOpen())
        return false;
    const int fd = static_cast<int>(p->handle());
    // 10 bits a byte on the line: sleep (through the wait primitive) about as long as the queued bytes need.
    const double byteSeconds = 10.0 / std::max<qint32>(p->baudRate(), 1);
    for (int queued = DriverOutputBytes(fd); queued > 0; queued = DriverOutputBytes(fd)) {
        if (left() <= 0.0)
            return false;
        WaitUntil([] { return false; }, std::min(left(), queued * byteSeconds + 0.001));
    }
    // The last bytes in the UART itself: polled where the driver reports the transmitter, else tcdrain, which
    // by now waits at most for a hardware FIFO's worth (16 bytes: 17 ms at 9600 baud).
    for (auto empty = TransmitterEmpty(fd); empty; empty = TransmitterEmpty(fd)) {
        if (*empty)
            return true;
        if (left() <= 0.0)
            return false;
        WaitUntil([] { return false; }, std::min(left(), byteSeconds + 0.001));
    }
    return ::tcdrain(fd) == 0;
}

void InstallReceiveHandler(int port, ReceiveHandler handler, int notifyCount) {
    PortState& s = State();
    if (s.number != port && s.port && s.port->isOpen())
        return;
    s.handler = handler;
    s.notifyCount = notifyCount > 0 ? notifyCount : 1;
}

bool HasReceiveHandler(int port) {
    const PortState& s = State();
    return s.handler != nullptr && (s.number == port || !s.port || !s.port->isOpen());
}

void SetPortLostHandler(PortLostHandler handler) {
    State().lostHandler = handler;
}

LineSettings CurrentLineSettings() {
    LineSettings out;
    PortState& s = State();
    if (!s.port || !s.port->isOpen())
        return out;
    out.baud = s.port->baudRate();
    out.dataBits = s.port->dataBits();
    out.parity = s.port->parity();
    out.stopBits = s.port->stopBits();
    out.flowControl = s.port->flowControl();
    out.readBufferSize = static_cast<int>(s.port->readBufferSize());
    out.device = s.device;
    return out;
}

} // namespace serial
