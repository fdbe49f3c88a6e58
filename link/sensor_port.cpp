#include "sensor_port.h"

#include "core/port_address.h"
#include "core/port_texts.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/serial_port.h"

namespace {

// A device that disappears closes the port once; running loops end and the user can reconnect later.
void OnPortLost(int /*port*/, const std::string& reason) {
    gLink.stopRequest = 1;
    // A network server's loss has words of our own (closed, reset, no answer); a serial device's does not.
    const sensorlink::SensorLink* link = serial::CurrentLink();
    const bool server = link && link->isNetworkPort() && !reason.empty();
    Notify(Notice::TextBoth, server ? reason : std::string(OpenResultText(serial::ERR_IO)));
    gLink.portLost = true;
    if (gLink.portLostSink)
        gLink.portLostSink();
}

// The text of an open's result: a server's failure in its own words.
std::string OpenResultShown(int result) {
    const serial::OpenFailure& failure = serial::LastOpenFailure();
    if (result < 0 && ParsePortAddress(failure.device).kind != PortKind::Serial && !failure.reason.empty())
        return failure.reason;
    return OpenResultText(result);
}

} // namespace

QCoro::Task<int> OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    serial::SetPortLostHandler(&OnPortLost);
    gLink.portLost = false;
    const int result = co_await serial::OpenComAsync(port, BaudRateForIndex(baudIndex));
    if (result >= 0) {
        serial::FlushInQ(port);
        serial::FlushOutQ(port);
    }
    Notify(Notice::TextBoth, OpenResultShown(result));
    co_return result;
}
