#include "link/sensor_port.h"

#include "core/port_address.h"
#include "core/settings_values.h"
#include "link/sensor_link.h"

#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace sensorlink {

OpenFailure DiagnoseOpenFailure(const SensorLink& link, const std::string& device, int result) {
    OpenFailure failure;
    failure.result = result;
    failure.device = device;
    failure.reason = link.lineError().toStdString();
    if (result >= 0 || link.isNetworkPort())
        return failure;
    failure.kind = portcheck::ClassifyPath(device);
    const QSerialPort* port = link.serialPort();
    if (!port || port->error() != QSerialPort::PermissionError)
        return failure;
    // Qt reports a device locked by another program, one without access and one open elsewhere in
    // exclusive mode all as a permission error: the lock file, then the system tell them apart.
    const QString canonical = QFileInfo(QString::fromStdString(device)).canonicalFilePath();
    const std::string path = canonical.isEmpty() ? device : canonical.toStdString();
    failure.lock = portcheck::FindPortLock(path);
    if (failure.lock)
        return failure;
    failure.permission = faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
    failure.busy = !failure.permission && port->errorString() == QString::fromLocal8Bit(std::strerror(EBUSY));
    return failure;
}

SensorPort::SensorPort() = default;
SensorPort::~SensorPort() = default;

std::string SensorPort::devicePathFor(int port) const {
    return settings::DevicePathForPort(portMap_, port);
}

SensorLink* SensorPort::openLink() const {
    return link_ && link_->isOpen() ? link_.get() : nullptr;
}

void SensorPort::setFrameObserver(std::function<void(const std::uint8_t*, int)> observer) {
    frameObserver_ = std::move(observer);
    if (link_)
        link_->setFrameObserver(frameObserver_);
}

// The device of `port` for an open: a serial device by its canonical path, or a network server's address.
// Empty, with the failure noted, when there is nothing to open.
QString SensorPort::prepareOpen(int port) {
    close();
    lastFailure_ = {};
    if (port < 1 || port > 255) {
        lastFailure_.result = serial::ERR_INVALID_PORT;
        return {};
    }
    const QString device = QString::fromStdString(devicePathFor(port));
    lastFailure_.device = device.toStdString();
    if (ParsePortAddress(lastFailure_.device).kind != PortKind::Serial)
        return device;
    if (!QFileInfo::exists(device)) {
        lastFailure_.result = serial::ERR_NO_PORT;
        return {};
    }
    return QFileInfo(device).canonicalFilePath();
}

// One link for the port, opened again on each open.
SensorLink& SensorPort::linkFor(const QString& target) {
    if (link_) {
        link_->setDevicePath(target);
    } else {
        link_ = std::make_unique<SensorLink>(target);
        QObject::connect(link_.get(), &SensorLink::portLost, link_.get(), [this] {
            if (lostHandler_)
                lostHandler_(link_->lineError().toStdString());
        });
        if (linkHandler_)
            linkHandler_(*link_);
    }
    link_->setReplyTimeout(replyTimeout_);
    return *link_;
}

int SensorPort::finishOpen(int port, const QString& target, int result) {
    if (result < 0) {
        const std::string device = lastFailure_.device;
        lastFailure_ = DiagnoseOpenFailure(*link_, device, result);
        return result;
    }
    number_ = port;
    device_ = target.toStdString();
    // The link opened the line with its queues flushed and the framing on; the observer follows the port.
    link_->setFrameObserver(frameObserver_);
    return serial::OPEN_OK;
}

int SensorPort::openNow(int port, qint32 baud) {
    const QString target = prepareOpen(port);
    if (target.isEmpty())
        return lastFailure_.result;
    if (ParsePortAddress(target.toStdString()).kind != PortKind::Serial)
        return lastFailure_.result = serial::ERR_INVALID_PARAMETER; // a server is connected without blocking
    SensorLink& link = linkFor(target);
    return finishOpen(port, target, link.open(baud));
}

QCoro::Task<int> SensorPort::open(int port, qint32 baud) {
    const QString target = prepareOpen(port);
    if (target.isEmpty())
        co_return lastFailure_.result;
    SensorLink& link = linkFor(target);
    const int result = co_await link.openAsync(baud);
    co_return finishOpen(port, target, result);
}

void SensorPort::close() {
    if (link_)
        link_->close();
}

} // namespace sensorlink
