// The connection dialog's panel below its callbacks: the device fields, what the dialog remembers of the
// connection in use when it opens, and opening it after a failed echo check.
#pragma once
#include "link/serial_port.h"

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
    int savedProtocol = 0;     // the server protocol DISCARD shows again (0 RFC 2217, 1 raw TCP)
    int buttonsHeld = 0;       // operations that connect or identify and keep the buttons dimmed
    bool acceptDimmed = false; // the state ACCEPT takes when they have ended
};

extern ConnectionDialogState gConnectDialog;
void ResetConnectionDialogState();

// Shows the dialog after a failed echo check: CONNECT on, ACCEPT dimmed. When the dialog was closed, the
// values DISCARD restores are taken from its controls; during an attempt they stay those of the former
// connection.
void ShowConnectDialogAfterFailedEcho();

// The connection in use as the dialog opens: what DISCARD brings back. Fills the device list, shows the
// device of the port number and the hint for a port that did not open.
void RememberFormerConnection();
// The connection as the dialog's fields show it: type, port number, rate index and the two addresses.
struct DialogFields {
    int commType = 0;
    std::uint16_t portNumber = 1;
    std::uint16_t baudIndex = 1;
    std::string netText1, netText2;
};
DialogFields ReadDialogFields();
// The dialog's port, rate, type and addresses become the values DISCARD restores.
void TakeSavedValuesFromControls();

// The devices the system has, with the field's own text kept.
void FillDeviceList();
// The device field shows what the port number resolves to.
void ShowDeviceOfPort();
// A device picked or typed for the port number becomes that number's device.
void UseChosenDevice(int port);
// The server the network fields name: `rfc2217://HOST:PORT` or `tcp://HOST:PORT`, valid or not.
std::string ServerOfFields();
// The port number whose device `server` becomes, the port map updated: the number that has it already, else
// the number in use when its device is a server, else the highest number without a device of its own.
int UseServer(const std::string& server);
// When the port in use is a serial server, the dialog shows it: the network type, its host, port and
// protocol.
void ShowServerOfPortInUse();
// CHANGE BAUDRATE is dimmed while the buttons are held and for a server whose line settings are fixed
// (raw TCP chosen, or a server that refused the COM-PORT-OPTION), with the reason on the hint line.
void UpdateBaudRateChange();
// What the user can do about a port that did not open; empty when there is nothing to add.
std::string OpenFailureHint(const serial::OpenFailure& failure);
// The hint line under the device field.
void ShowHint(const std::string& text);

// Dims or enables ACCEPT; while the dialog's buttons are held the state is kept for their release.
void SetAcceptDimmed(bool dimmed);
bool DialogButtonsHeld();
// While it lives, the dialog's buttons that open, close or use the port (TRY TO CONNECT, ACCEPT, DISCARD,
// CHANGE BAUDRATE) are dimmed, so that no second connection operation starts under the first one's feet.
class HoldDialogButtons {
  public:
    HoldDialogButtons();
    ~HoldDialogButtons();
    HoldDialogButtons(const HoldDialogButtons&) = delete;
    HoldDialogButtons& operator=(const HoldDialogButtons&) = delete;
};
