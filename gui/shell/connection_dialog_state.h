// What the connection dialog keeps between its events.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// What the dialog remembers of the connection that was in use when it opened, so that DISCARD can bring
// that connection back after attempts on other ports or rates.
struct ConnectionDialogState {
    bool attempted = false;        // a connection attempt has closed the former port since the dialog opened
    bool formerOpen = false;       // the former port was open when the dialog opened
    bool formerIdentified = false; // and a sensor had been identified on it
    std::map<int, std::string> formerPortMap; // port numbers and their devices when the dialog opened
    int savedProtocol = 0; // the server protocol DISCARD shows again (0 RFC 2217, 1 raw TCP)
    // The connection DISCARD brings back: type, port number, rate index and the server fields.
    int savedCommType = 0;
    std::uint16_t savedPortNumber = 1;
    std::uint16_t savedBaudIndex = 1;
    std::string savedNetText1, savedNetText2;
    int buttonsHeld = 0;       // operations that connect or identify and keep the buttons dimmed
    bool acceptDimmed = false; // the state ACCEPT takes when they have ended
};
