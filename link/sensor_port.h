// The line to one sensor as the user addresses it: a port number that names a serial device or a network
// serial server, and the link opened on it. One per sensor; the program that drives the sensor owns it.
#pragma once
#include "core/port_diagnosis.h"
#include "link/open_result.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace sensorlink {

using portcheck::OpenFailure;

class SensorLink;

// What kept `link` from opening `device` with `result` (a negative OpenResult).
OpenFailure DiagnoseOpenFailure(const SensorLink& link, const std::string& device, int result);

class SensorPort {
  public:
    SensorPort();
    ~SensorPort();
    SensorPort(const SensorPort&) = delete;
    SensorPort& operator=(const SensorPort&) = delete;

    // Port number -> device path or server address; numbers without an entry map to /dev/ttyS<N-1>.
    void setPortMap(std::map<int, std::string> map) { portMap_ = std::move(map); }
    const std::map<int, std::string>& portMap() const { return portMap_; }
    std::string devicePathFor(int port) const;

    // How long the link waits for each reply, from the next open on.
    void setReplyTimeout(std::chrono::milliseconds timeout) { replyTimeout_ = timeout; }

    // Opens `port` at `baud`, 8N1, no handshake, 4096-byte queues, with the receive framing on and both
    // queues empty. Returns 0 or a negative OpenResult. Without blocking: a server is given the link's
    // connect time-out. Any port open before is closed first.
    QCoro::Task<int> open(int port, qint32 baud);
    // As open, blocking, for a serial device only (a server gives ERR_INVALID_PARAMETER).
    int openNow(int port, qint32 baud);
    void close();

    // The number of the port opened last (0 before the first open).
    int number() const { return number_; }
    // The device or server of the open port.
    const std::string& device() const { return device_; }
    // The link while the port is open, else null.
    SensorLink* openLink() const;
    // The port's link, open or not (null before the first open): an operation still winding down from a
    // former connection holds it, and its waits end as PortLost.
    SensorLink* link() const { return link_.get(); }
    const OpenFailure& lastFailure() const { return lastFailure_; }

    // Told once, with the system's or the server's words, when the open device goes away.
    void setLostHandler(std::function<void(const std::string& reason)> handler) {
        lostHandler_ = std::move(handler);
    }
    // Told once, as the port makes its link (at its first open): whoever follows the link's signals.
    void setLinkHandler(std::function<void(SensorLink& link)> handler) { linkHandler_ = std::move(handler); }
    // Sees each 36-byte piece the framing takes, on every link this port opens (tests watch the line with
    // it).
    void setFrameObserver(std::function<void(const std::uint8_t* bytes, int count)> observer);

  private:
    QString prepareOpen(int port);
    SensorLink& linkFor(const QString& target);
    int finishOpen(int port, const QString& target, int result);

    std::unique_ptr<SensorLink> link_;
    int number_ = 0;
    std::string device_;
    std::map<int, std::string> portMap_;
    std::chrono::milliseconds replyTimeout_{1500};
    OpenFailure lastFailure_;
    std::function<void(const std::string&)> lostHandler_;
    std::function<void(SensorLink&)> linkHandler_;
    std::function<void(const std::uint8_t*, int)> frameObserver_;
};

} // namespace sensorlink
