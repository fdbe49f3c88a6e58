/*
 * Runs one transaction on the port held in the shared link state and lets its result decide
 * whether the port is touched at all.
 */
#include "support/reference_link/baud_rate_change.h"

#include "core/frame_codec.h"
#include "core/port_texts.h"
#include "core/status_texts.h"
#include "link/sensor_port.h"
#include "support/reference_link/link_state.h"
#include "support/reference_link/serial_port.h"
#include "support/reference_link/transaction.h"

#include <algorithm>

int ReopenSensorPort(int port, std::uint16_t baudIndex) {
    serial::CloseCom(port);
    const int result = serial::OpenCom(port, BaudRateForIndex(baudIndex));
    // After a negative result nothing is configured, and the former connection is already closed.
    if (result >= 0)
        ConfigureSensorLine(port);
    return result;
}

BaudChangeOutcome ChangeSensorBaudRate(std::uint16_t baudIndex) {
    const int port = gLink.portNumber;
    // Clears what an earlier exchange, such as the echo check, left in the shared words.
    std::fill(std::begin(gLink.frameWords), std::end(gLink.frameWords), std::uint16_t{0});
    BaudChangeOutcome out;
    out.confirmed = RunTransaction({.command = frame::CMD_SET_BAUDRATE,
                                    .argument = baudIndex,
                                    .awaited = frame::REPLY_GENERIC}) == 1;
    if (!out.confirmed) {
        out.text = Text(Msg::BaudRateChangeTimeout);
        return out;
    }
    serial::FlushInQ(port);
    serial::FlushOutQ(port);
    out.openResult = ReopenSensorPort(port, baudIndex);
    // A failed reopen leaves `confirmed` true, so callers need `reopened()` to tell the two apart.
    out.text = out.openResult < 0 ? OpenResultText(out.openResult) : Text(Msg::BaudRateChanged);
    return out;
}
