/*
 * Keeps one process-wide port state with a single link behind it and offers it as functions
 * addressed by port number. Both ways of opening close the old line, work out the target, point
 * the link at it and record the result; one blocks and takes serial devices only, the other is a
 * coroutine. The byte calls look the link up by number and give 0 or do nothing unless that number
 * is the open one.
 */
#include "serial_port.h"

#include "core/port_address.h"
#include "core/settings_values.h"
#include "link/link_state.h"
#include "link/open_result.h"
#include "link/sensor_link.h"

#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace serial {

// Defaulted here, where SensorLink is a complete type, because destroying the owned link needs its
// definition.
PortState::PortState() = default;
PortState::~PortState() = default;
PortState::PortState(PortState&&) noexcept = default;
PortState& PortState::operator=(PortState&&) noexcept = default;

namespace {

PortState gPort;

PortState& State() {
    return gPort;
}

sensorlink::SensorLink* Link(int number) {
    PortState& s = State();
    if (!s.link || s.number != number || !s.link->isOpen())
        return nullptr;
    return s.link.get();
}

// Rounds up so that a small positive time-out never becomes zero: 0.0004 s is 0.4 ms and gives 1
// ms, where a plain cast would give 0.
std::chrono::milliseconds ReplyTimeout(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
}

} // namespace

sensorlink::SensorLink* OpenLink() {
    PortState& s = State();
    return s.link && s.link->isOpen() ? s.link.get() : nullptr;
}

sensorlink::SensorLink* CurrentLink() {
    return State().link.get();
}

// Destroys the link together with the port map and the handlers, so pointers from OpenLink() and
// CurrentLink() dangle afterwards. A link must not be destroyed while busy(), so call this only
// when no operation is running.
void ResetPortState() {
    gPort = PortState{};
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

namespace {

// The device of `port` for an open: a serial device by its canonical path, or a network server's address.
// Empty, with the failure noted, when there is nothing to open.
QString PrepareOpen(PortState& s, int port) {
    // Closes by the recorded number, not by `port`, so whichever port was open is let go, even if
    // the new open then fails.
    CloseCom(s.number);
    s.lastFailure = {};
    if (port < 1 || port > 255) {
        s.lastFailure.result = ERR_INVALID_PORT;
        return {};
    }
    const QString device = QString::fromStdString(DevicePathForPort(port));
    s.lastFailure.device = device.toStdString();
    if (ParsePortAddress(s.lastFailure.device).kind != PortKind::Serial)
        return device;
    if (!QFileInfo::exists(device)) {
        s.lastFailure.result = ERR_NO_PORT;
        return {};
    }
    // Resolving links means the device recorded after the open is the real node, not the by-id
    // name from the map.
    return QFileInfo(device).canonicalFilePath();
}

// One link for the tool's port, opened again on each open: an operation still winding down from the former
// connection holds it, and its waits end as PortLost.
sensorlink::SensorLink& LinkFor(PortState& s, const QString& target) {
    if (s.link) {
        s.link->setDevicePath(target);
    } else {
        s.link = std::make_unique<sensorlink::SensorLink>(target);
        // Connected once, when the link is made, since later opens reuse the object. The handler
        // is looked up when the signal comes, so one set after the open is used too.
        QObject::connect(s.link.get(), &sensorlink::SensorLink::portLost, s.link.get(), [] {
            PortState& st = State();
            if (st.lostHandler)
                st.lostHandler(st.number, st.link->lineError().toStdString());
        });
    }
    s.link->setReplyTimeout(ReplyTimeout(gLink.replyTimeout));
    return *s.link;
}

// A failed open leaves the recorded number and device as they were. The permission test relies on
// its order: errno is read only after faccessat() has failed, and a network line, which has no
// serial port, stops at the first condition.
int FinishOpen(PortState& s, int port, const QString& target, int result) {
    if (result < 0) {
        s.lastFailure.reason = s.link->lineError().toStdString();
        // Qt reports a device locked by another program as a permission error too: ask the system.
        s.lastFailure.permission =
            s.link->serialPort() && s.link->serialPort()->error() == QSerialPort::PermissionError &&
            faccessat(AT_FDCWD, target.toLocal8Bit().constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
            errno == EACCES;
        return s.lastFailure.result = result;
    }
    s.number = port;
    s.device = target.toStdString();
    // A fresh line makes frames; the handler of the older exchanges, if one is installed, sees each.
    s.link->setFraming(true);
    s.link->setFrameObserver(s.handler ? std::function<void(const std::uint8_t*, int)>(s.handler)
                                       : std::function<void(const std::uint8_t*, int)>());
    return OPEN_OK;
}

} // namespace

int OpenCom(int port, int baud) {
    PortState& s = State();
    const QString target = PrepareOpen(s, port);
    if (target.isEmpty())
        return s.lastFailure.result;
    if (ParsePortAddress(target.toStdString()).kind != PortKind::Serial)
        return s.lastFailure.result = ERR_INVALID_PARAMETER; // a server is connected without blocking
    sensorlink::SensorLink& link = LinkFor(s, target);
    return FinishOpen(s, port, target, link.open(baud));
}

// The number and device change only after the connect has ended, in FinishOpen().
QCoro::Task<int> OpenComAsync(int port, int baud) {
    PortState& s = State();
    const QString target = PrepareOpen(s, port);
    if (target.isEmpty())
        co_return s.lastFailure.result;
    sensorlink::SensorLink& link = LinkFor(s, target);
    const int result = co_await link.openAsync(baud);
    co_return FinishOpen(s, port, target, result);
}

void CloseCom(int port) {
    PortState& s = State();
    if (s.link && s.number == port)
        s.link->close();
}

bool IsOpen(int port) {
    return Link(port) != nullptr;
}

int ComWrt(int port, const std::uint8_t* data, int n) {
    sensorlink::SensorLink* link = Link(port);
    return link ? link->writeBytes(data, n) : 0;
}

int ComRd(int port, std::uint8_t* data, int n) {
    sensorlink::SensorLink* link = Link(port);
    return link ? link->readBytes(data, n) : 0;
}

int GetInQLen(int port) {
    sensorlink::SensorLink* link = Link(port);
    return link ? link->bytesWaiting() : 0;
}

int ReceivedBytes(int port) {
    sensorlink::SensorLink* link = Link(port);
    return link ? link->bytesReceived() : 0;
}

void FlushInQ(int port) {
    if (sensorlink::SensorLink* link = Link(port))
        link->clearInput();
}

void FlushOutQ(int port) {
    if (sensorlink::SensorLink* link = Link(port))
        link->clearOutput();
}

// Refused while another port is open. With no open line the handler is stored whatever the number,
// and the next successful open installs it.
void InstallReceiveHandler(int port, ReceiveHandler handler, int /*notifyCount*/) {
    PortState& s = State();
    if (s.number != port && s.link && s.link->isOpen())
        return;
    s.handler = handler;
    if (!s.link)
        return;
    // Framing follows the handler: without one, arriving bytes stay in the input queue for
    // ComRd(). The next successful open turns framing on again, handler or not.
    s.link->setFraming(handler != nullptr);
    s.link->setFrameObserver(handler ? std::function<void(const std::uint8_t*, int)>(handler)
                                     : std::function<void(const std::uint8_t*, int)>());
}

bool HasReceiveHandler(int port) {
    const PortState& s = State();
    return s.handler != nullptr && (s.number == port || !s.link || !s.link->isOpen());
}

void SetPortLostHandler(PortLostHandler handler) {
    State().lostHandler = handler;
}

// Gives the default values when the port is closed or on a network line; otherwise the settings
// are read from the live serial port.
LineSettings CurrentLineSettings() {
    LineSettings out;
    PortState& s = State();
    if (!s.link || !s.link->isOpen() || !s.link->serialPort())
        return out;
    const QSerialPort& port = *s.link->serialPort();
    out.baud = port.baudRate();
    out.dataBits = port.dataBits();
    out.parity = port.parity();
    out.stopBits = port.stopBits();
    out.flowControl = port.flowControl();
    out.readBufferSize = static_cast<int>(port.readBufferSize());
    out.device = s.device;
    return out;
}

} // namespace serial
