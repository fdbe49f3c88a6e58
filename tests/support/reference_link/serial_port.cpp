/*
 * Number-addressed calls are forwarded to one SensorPort, either the one kept here or the one lent
 * through UsePort. A static record holds that choice and both handlers. The byte calls go through
 * Link(), so a number other than the open port's makes them return 0 or do nothing. Both ways of
 * opening first call Attach(), which gives the port its reply time-out and the lost-port callback.
 */
#include "support/reference_link/serial_port.h"

#include "core/port_address.h"
#include "core/settings_values.h"
#include "link/open_result.h"
#include "link/sensor_link.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/sensor_link_bytes.h"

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

namespace {

// `used` is borrowed, not owned: a lent port has to outlive its use here, or be withdrawn with
// UsePort(nullptr).
struct ReferencePort {
    sensorlink::SensorPort own;
    sensorlink::SensorPort* used = nullptr;
    ReceiveHandler handler = nullptr;
    PortLostHandler lostHandler = nullptr;
};

ReferencePort& State() {
    static ReferencePort state;
    return state;
}

// Null when nothing is open or the open port has another number: with port 5 open, Link(3) is
// null.
sensorlink::SensorLink* Link(int number) {
    sensorlink::SensorPort& port = Port();
    sensorlink::SensorLink* link = port.openLink();
    return link && port.number() == number ? link : nullptr;
}

// Runs at each open, so a changed gLink.replyTimeout takes effect with the next one. Rounding up
// keeps a small time-out from becoming zero: 0.0004 s gives 1 ms, 1.5 s gives 1500 ms.
void Attach(sensorlink::SensorPort& port) {
    port.setReplyTimeout(
        std::chrono::milliseconds(static_cast<long long>(std::ceil(gLink.replyTimeout * 1000.0))));
    // The handler is looked up when the port fails, so one set or removed after opening still
    // counts.
    port.setLostHandler([&port](const std::string& reason) {
        if (State().lostHandler)
            State().lostHandler(port.number(), reason);
    });
}

} // namespace

sensorlink::SensorPort& Port() {
    ReferencePort& s = State();
    return s.used ? *s.used : s.own;
}

void UsePort(sensorlink::SensorPort* port) {
    State().used = port;
}

sensorlink::SensorLink* OpenLink() {
    return Port().openLink();
}

sensorlink::SensorLink* CurrentLink() {
    return Port().link();
}

// Closes and clears the port kept here; a lent one is merely let go, with its connection, map and
// frame observer left as they are.
void ResetPortState() {
    ReferencePort& s = State();
    s.own.close();
    s.own.setPortMap({});
    s.own.setFrameObserver({});
    s.used = nullptr;
    s.handler = nullptr;
    s.lostHandler = nullptr;
}

void SetPortMap(const std::map<int, std::string>& map) {
    Port().setPortMap(map);
}

const std::map<int, std::string>& PortMap() {
    return Port().portMap();
}

const portcheck::OpenFailure& LastOpenFailure() {
    return Port().lastFailure();
}

std::string DevicePathForPort(int port) {
    return Port().devicePathFor(port);
}

int OpenCom(int port, int baud) {
    Attach(Port());
    return Port().openNow(port, baud);
}

// The port is picked before the co_await, so a UsePort call during the wait does not redirect this
// open.
QCoro::Task<int> OpenComAsync(int port, int baud) {
    sensorlink::SensorPort& used = Port();
    Attach(used);
    co_return co_await used.open(port, baud);
}

void CloseCom(int port) {
    if (Port().number() == port)
        Port().close();
}

bool IsOpen(int port) {
    return Link(port) != nullptr;
}

int ComWrt(int port, const std::uint8_t* data, int n) {
    sensorlink::SensorLink* link = Link(port);
    return link ? sensorlink::SensorLinkBytes::write(*link, data, n) : 0;
}

int ComRd(int port, std::uint8_t* data, int n) {
    sensorlink::SensorLink* link = Link(port);
    return link ? sensorlink::SensorLinkBytes::read(*link, data, n) : 0;
}

int GetInQLen(int port) {
    sensorlink::SensorLink* link = Link(port);
    return link ? sensorlink::SensorLinkBytes::waiting(*link) : 0;
}

int ReceivedBytes(int port) {
    sensorlink::SensorLink* link = Link(port);
    return link ? sensorlink::SensorLinkBytes::received(*link) : 0;
}

void FlushInQ(int port) {
    if (sensorlink::SensorLink* link = Link(port))
        sensorlink::SensorLinkBytes::clearInput(*link);
}

void FlushOutQ(int port) {
    if (sensorlink::SensorLink* link = Link(port))
        sensorlink::SensorLinkBytes::clearOutput(*link);
}

// Before a port is open, a handler is accepted under whatever number is given; once one is open, a
// different number is ignored.
void InstallReceiveHandler(int port, ReceiveHandler handler, int /*notifyCount*/) {
    sensorlink::SensorPort& used = Port();
    if (used.openLink() && used.number() != port)
        return;
    State().handler = handler;
    used.setFrameObserver(handler ? std::function<void(const std::uint8_t*, int)>(handler)
                                  : std::function<void(const std::uint8_t*, int)>());
    // link() also yields a link that is not open, so its framing is switched too.
    if (used.link())
        sensorlink::SensorLinkBytes::setFraming(*used.link(), handler != nullptr);
}

bool HasReceiveHandler(int port) {
    const sensorlink::SensorPort& used = Port();
    return State().handler != nullptr && (used.number() == port || !used.openLink());
}

void SetPortLostHandler(PortLostHandler handler) {
    State().lostHandler = handler;
}

// Without an open serial line the defaults come back; parity -1 then differs from 0, which means
// none.
LineSettings CurrentLineSettings() {
    LineSettings out;
    const sensorlink::SensorLink* link = Port().openLink();
    if (!link || !link->serialPort())
        return out;
    const QSerialPort& port = *link->serialPort();
    out.baud = port.baudRate();
    out.dataBits = port.dataBits();
    out.parity = port.parity();
    out.stopBits = port.stopBits();
    out.flowControl = port.flowControl();
    out.readBufferSize = static_cast<int>(port.readBufferSize());
    out.device = Port().device();
    return out;
}

} // namespace serial
