// What the connection dialog keeps between its events.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// A connection as the dialog's fields show it: type, port number, rate index, the server's address and TCP
// port, and its protocol (0 RFC 2217, 1 raw TCP).
struct DialogFields {
    int commType = 0;
    std::uint16_t portNumber = 1;
    std::uint16_t baudIndex = 1;
    std::string netText1, netText2;
    int protocol = 0;
};

// What the dialog remembers of the connection that was in use when it opened, so that DISCARD can bring
// that connection back after attempts on other ports or rates.
struct ConnectionDialogState {
    bool attempted = false;        // a connection attempt has closed the former port since the dialog opened
    bool formerOpen = false;       // the former port was open when the dialog opened
    bool formerIdentified = false; // and a sensor had been identified on it
    std::map<int, std::string> formerPortMap; // port numbers and their devices when the dialog opened
    DialogFields saved;                       // the connection DISCARD brings back
    int buttonsHeld = 0;       // operations that connect or identify and keep the buttons dimmed
    bool acceptDimmed = false; // the state ACCEPT takes when they have ended
};
