// The older exchanges' byte access to a sensor port: one port at a time, addressed by its number, with fixed
// 4096-byte queues. Test code only: receive notifications come during event processing.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "link/open_result.h"
#include "link/sensor_port.h"

#include <qcoro/qcorotask.h>

namespace sensorlink {
class SensorLink;
}

namespace serial {

// Called with each 36-byte piece the link's framing takes from the input queue.
using ReceiveHandler = void (*)(const std::uint8_t* bytes, int count);
// Called once when an open port fails (device unplugged or hung up); the port is already closed.
using PortLostHandler = void (*)(int port, const std::string& reason);

// Port number -> device path; numbers without an entry map to /dev/ttyS<N-1>.
void SetPortMap(const std::map<int, std::string>& map);
const std::map<int, std::string>& PortMap();
std::string DevicePathForPort(int port);

// The port the older exchanges use: one of their own, or the one a test points them at (a window's).
sensorlink::SensorPort& Port();
void UsePort(sensorlink::SensorPort* port); // null: their own again

// Why the last OpenCom failed, beyond its result code.
const portcheck::OpenFailure& LastOpenFailure();

// The link of the open port (null while none is open): the window's operations run on it.
sensorlink::SensorLink* OpenLink();
// The port's link, open or not (null before the first open).
sensorlink::SensorLink* CurrentLink();

// Closes and releases their own port, forgets the handlers and the port map, and uses their own port again.
void ResetPortState();

// Opens `port` at `baud`, 8N1, no handshake, 4096-byte queues. Returns 0 or a negative OpenResult; a port
// whose device is a network server gives ERR_INVALID_PARAMETER here (see OpenComAsync).
int OpenCom(int port, int baud);
// As OpenCom, for a serial device or a network server ([PORTS] COM5 = rfc2217://HOST:PORT), without
// blocking: a server is given the link's connect time-out.
QCoro::Task<int> OpenComAsync(int port, int baud);
void CloseCom(int port);
bool IsOpen(int port);
// Writes n bytes; returns the number of bytes accepted for sending (n on success).
int ComWrt(int port, const std::uint8_t* data, int n);
// Reads up to n of the bytes waiting; never blocks. Returns the number read.
int ComRd(int port, std::uint8_t* data, int n);
// Bytes waiting in the input queue, without reading them.
int GetInQLen(int port);
// Bytes received and not yet read: the input queue and what the driver holds that the queue has not yet
// taken in (a flush drops both).
int ReceivedBytes(int port);
void FlushInQ(int port);
void FlushOutQ(int port);
// Waits, processing events, until the bytes written so far have left the port (the tool's buffer, the
// driver's queue and the UART), at most `timeoutSeconds`; false when they had not. A flush that follows
// then cannot cut a frame short.
bool DrainOutQ(int port, double timeoutSeconds);
// Installs (handler != nullptr) or removes the receive notification: with a handler the link's framing takes
// each 36 bytes and hands them to it; without one the bytes wait to be read raw.
void InstallReceiveHandler(int port, ReceiveHandler handler, int notifyCount);
// True while a receive handler is installed for `port` (a raw reader removes it).
bool HasReceiveHandler(int port);
void SetPortLostHandler(PortLostHandler handler);
// Current line settings, for checks: baud rate, data bits, parity (0 none), stop bits, flow control (0 none).
struct LineSettings {
    int baud = 0;
    int dataBits = 0;
    int parity = -1;
    int stopBits = 0;
    int flowControl = -1;
    int readBufferSize = -1;
    std::string device;
};
LineSettings CurrentLineSettings();

} // namespace serial
