// The connection dialog's fields below its actions: the device fields, what the dialog remembers of the
// connection in use when it opens, and opening it after a failed echo check.
#pragma once
#include "core/port_diagnosis.h"
#include "gui/window/connection_dialog_state.h"

#include <cstdint>
#include <map>
#include <string>

struct Window;

// Shows the dialog after a failed echo check: CONNECT on, ACCEPT dimmed. When the dialog was closed, the
// values DISCARD restores are taken from its controls; during an attempt they stay those of the former
// connection.
void ShowConnectDialogAfterFailedEcho(Window& w);

// The connection in use as the dialog opens: what DISCARD brings back. Fills the device list, shows the
// device of the port number and the hint for a port that did not open.
void RememberFormerConnection(Window& w);
// The connection as the dialog's fields show it, and the fields showing `fields`.
DialogFields ReadDialogFields(Window& w);
void ShowDialogFields(Window& w, const DialogFields& fields);
// `fields` become the connection the sensor is driven on (the protocol is the device's, in the port map).
void UseConnection(Window& w, const DialogFields& fields);
// The dialog's port, rate, type and addresses become the values DISCARD restores.
void TakeSavedValuesFromControls(Window& w);

// The devices the system has, with the field's own text kept.
void FillDeviceList(Window& w);
// The device field shows what the port number resolves to.
void ShowDeviceOfPort(Window& w);
// A device picked or typed for the port number becomes that number's device.
void UseChosenDevice(Window& w, int port);
// The server the network fields name: `rfc2217://HOST:PORT` or `tcp://HOST:PORT`, valid or not.
std::string ServerOfFields(Window& w);
// The port number whose device `server` becomes, the port map updated: the number that has it already, else
// the number in use when its device is a server, else the highest number without a device of its own.
int UseServer(Window& w, const std::string& server);
// When the port in use is a serial server, the dialog shows it: the network type, its host, port and
// protocol.
void ShowServerOfPortInUse(Window& w);
// CHANGE BAUDRATE is dimmed while the buttons are held and for a server whose line settings are fixed
// (raw TCP chosen, or a server that refused the COM-PORT-OPTION), with the reason on the hint line.
void UpdateBaudRateChange(Window& w);
// What the user can do about a port that did not open; empty when there is nothing to add.
std::string OpenFailureHint(const portcheck::OpenFailure& failure);
// The hint line under the device field.
void ShowHint(Window& w, const std::string& text);

// Dims or enables ACCEPT; while the dialog's buttons are held the state is kept for their release.
void SetAcceptDimmed(Window& w, bool dimmed);
bool DialogButtonsHeld(Window& w);
// While it lives, the dialog's buttons that open, close or use the port (TRY TO CONNECT, ACCEPT, DISCARD,
// CHANGE BAUDRATE) are dimmed, so that no second connection operation starts under the first one's feet.
class HoldDialogButtons {
  public:
    explicit HoldDialogButtons(Window& w);
    ~HoldDialogButtons();
    HoldDialogButtons(const HoldDialogButtons&) = delete;
    HoldDialogButtons& operator=(const HoldDialogButtons&) = delete;

  private:
    Window& window_;
};
