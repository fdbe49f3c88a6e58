#include "core/port_texts.h"

int BaudRateForIndex(std::uint16_t baudIndex) {
    static const int rates[] = {9600, 19200, 38400, 57600, 115200};
    return baudIndex < 5 ? rates[baudIndex] : 19200;
}

const char* OpenResultText(int result) {
    if (result >= 0)
        return "RS232-Init successful!";
    switch (result) {
    case -1:
        return "Unknown system error";
    case -2:
        return "Invalid port number";
    case -3:
        return "Port is not open";
    case -4:
        return "Unknown I/0 error";
    case -6:
        return "No serial port found";
    case -7:
        return "Cannot open port";
    case -13:
        return "Invalid parameter";
    case -99:
        return "Timeout";
    default:
        return "RS-232 error!";
    }
}
