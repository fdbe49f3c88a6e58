#include "sensor_port.h"

#include "app/shell_state.h"
#include "app/status.h"
#include "app/toolkit.h"
#include "link/link_state.h"
#include "link/port_texts.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "ui/panel_ids.h"

namespace {

// A device that disappears closes the port once; running loops end and the user can reconnect later.
void OnPortLost(int /*port*/, const std::string& /*reason*/) {
    gLink.stopRequest = 1;
    SetStatusText(OpenResultText(serial::ERR_IO));
    ShowStatusTextBoth();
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
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_PortNumber, port);
    serial::SetPortLostHandler(&OnPortLost);
    const int result = serial::OpenCom(port, BaudRateForIndex(baudIndex));
    if (result >= 0)
        ConfigureSensorLine(port);
    SetStatusText(OpenResultText(result));
    ShowStatusTextBoth();
    return result;
}
