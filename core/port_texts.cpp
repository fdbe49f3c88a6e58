/*
 * Turns connection facts into what the user sees: a baud rate for its index, a message for the
 * result of opening, and the window title. Each function depends only on its arguments and covers
 * unexpected values with a fallback.
 */
#include "core/port_texts.h"

#include "core/status_texts.h"

int BaudRateForIndex(std::uint16_t baudIndex) {
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    return baudIndex < 5 ? rates[baudIndex] : 19200;
}

const char* OpenResultText(int result) {
    if (result >= 0)
        return Text(Msg::PortOpened);
    // A negative code without a case, such as -5, gets the general serial port error.
    switch (result) {
    case -1:
        return Text(Msg::UnknownSystemError);
    case -2:
        return Text(Msg::InvalidPortNumber);
    case -3:
        return Text(Msg::PortNotOpen);
    case -4:
        return Text(Msg::UnknownIoError);
    case -6:
        return Text(Msg::NoSerialPort);
    case -7:
        return Text(Msg::CannotOpenPort);
    case -13:
        return Text(Msg::InvalidParameter);
    case -99:
        return Text(Msg::OpenTimeout);
    default:
        return Text(Msg::SerialPortError);
    }
}

std::string WindowTitle(const std::string& program, const TitleConnection& c) {
    if (!c.lineOpen)
        return program + " - no sensor connected";
    const std::string where = c.server ? c.device : c.device + " (port " + std::to_string(c.portNumber) + ")";
    if (!c.identified)
        return program + " - no sensor identified on " + where;
    // "MODEL 1.2" gives "MODEL". Without a blank, find_first_of returns npos and the whole text is
    // taken; an empty text or one that starts with a blank gives "sensor".
    const std::size_t blank = c.firmwareText.find_first_of(" \t");
    const std::string model = c.firmwareText.substr(0, blank);
    return program + " - " + (model.empty() ? std::string("sensor") : model) + " on " + where + ", " +
           std::to_string(c.baud) + " baud";
}
