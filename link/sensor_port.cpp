#include "sensor_port.h"

#include "core/port_texts.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "link/transaction.h"

namespace {

// A device that disappears closes the port once; running loops end and the user can reconnect later.
void OnPortLost(int /*port*/, const std::string& /*reason*/) {
    gLink.stopRequest = 1;
    Notify(Notice::TextBoth, OpenResultText(serial::ERR_IO));
    gLink.portLost = true;
    if (gLink.portLostSink)
        gLink.portLostSink();
}

} // namespace

void ConfigureSensorLine(int port) {
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
    serial::InstallReceiveHandler(port, &OnComReceive, static_cast<int>(frame::kFrameBytes));
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
}

int OpenSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    serial::SetPortLostHandler(&OnPortLost);
    gLink.portLost = false;
    const int result = serial::OpenCom(port, BaudRateForIndex(baudIndex));
    if (result >= 0)
        ConfigureSensorLine(port);
    Notify(Notice::TextBoth, OpenResultText(result));
    return result;
}
