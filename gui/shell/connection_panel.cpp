/*
 * Carries a connection between three places: the dialog's controls, the link in w.sensor with its
 * map from port numbers to devices, and the copy in w.dialog that DISCARD returns to. A serial
 * server sits in the same map under a port number, so both kinds of connection are opened by
 * number. On opening, the server in use is shown first, then the controls are read as the saved
 * values, then the rest of the former connection is remembered. Running operations hold the
 * buttons by a count, so overlapping holds end with the last one.
 */
#include "gui/shell/connection_panel.h"
#include "gui/window/window.h"

#include "core/open_result.h"
#include "core/port_address.h"
#include "core/port_diagnosis.h"
#include "core/status_texts.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"
#include "model/serial_devices.h"

namespace {

bool ValidPort(int port) {
    return port >= 1 && port <= 255;
}

} // namespace

// ---- devices ----

void FillDeviceList(Window& w) {
    // Clearing the list could lose what the field shows, perhaps a typed path, so the text is read
    // first and put back at the end.
    const std::string shown = tk::GetCtrlString(ConnectionForm(w).deviceSelector);
    tk::ClearListCtrl(ConnectionForm(w).deviceSelector);
    int index = 0;
    for (const SerialDevice& device : ListSerialDevices()) {
        tk::ReplaceListItem(ConnectionForm(w).deviceSelector, index, device.path, index);
        ++index;
    }
    tk::SetCtrlString(ConnectionForm(w).deviceSelector, shown);
}

void ShowDeviceOfPort(Window& w) {
    const int port = tk::GetCtrlInt(ConnectionForm(w).portNumberInput);
    tk::SetCtrlString(ConnectionForm(w).deviceSelector, ValidPort(port) ? w.sensor.devicePathFor(port) : "");
}

void UseChosenDevice(Window& w, int port) {
    std::string device = tk::GetCtrlString(ConnectionForm(w).deviceSelector);
    const auto first = device.find_first_not_of(" \t");
    // Trims blanks and tabs: two blanks before /dev/ttyUSB0 and one after give first 2 and last
    // 13, thus length 12. Text of blanks alone becomes empty, as substr must not start at npos.
    device =
        first == std::string::npos ? "" : device.substr(first, device.find_last_not_of(" \t") - first + 1);
    if (!ValidPort(port) || device.empty() || device == w.sensor.devicePathFor(port))
        return;
    std::map<int, std::string> map = w.sensor.portMap();
    map[port] = device;
    w.sensor.setPortMap(map);
}

// What the user can do about a port that did not open; empty when there is nothing to add. The device
// field shows which device it was.
std::string OpenFailureHint(const portcheck::OpenFailure& failure) {
    // The first cause that applies gives the hint, so the order of the checks decides: a path that
    // is no serial device comes before a lock, and the processes holding a busy port are looked up
    // only when nothing earlier matched.
    if (failure.result >= 0 || failure.device.empty())
        return {};
    const std::string notDevice = portcheck::NotSerialDeviceText(failure.device, failure.kind);
    if (!notDevice.empty())
        return notDevice;
    if (failure.lock)
        return portcheck::PortLockText(*failure.lock);
    if (failure.permission) {
        std::string group = DeviceGroup(failure.device);
        // The usual group for serial ports on Debian-like systems is dialout; naming it keeps the
        // hint from pointing the user to group root.
        if (group == "root")
            group = "dialout";
        return NoAccessHint(group);
    }
    if (failure.result == serial::ERR_NO_PORT)
        return Text(Msg::NoDeviceHint);
    if (failure.busy)
        return portcheck::PortBusyText(portcheck::ProcessesHolding(failure.device));
    return {};
}

void ShowHint(Window& w, const std::string& text) {
    tk::SetCtrlString(ConnectionForm(w).deviceHint, text);
}

// ---- buttons held while a connection operation runs ----

namespace {

void ApplyHeldButtons(Window& w) {
    const bool held = w.dialog.buttonsHeld > 0;
    for (QWidget* button : {ConnectionForm(w).tryToConnectButton, ConnectionForm(w).discardButton})
        tk::SetCtrlDimmed(button, held);
    tk::SetCtrlDimmed(ConnectionForm(w).acceptButton, held || w.dialog.acceptDimmed);
    UpdateBaudRateChange(w);
}

constexpr int kRfc2217 = 0;
constexpr int kRawTcp = 1;

// The server's line settings are fixed: raw TCP is chosen, or the server in use refused the option.
bool FixedLineSettings(Window& w) {
    if (tk::GetCtrlInt(ConnectionForm(w).interfaceSelector) != 1)
        return false;
    if (tk::GetCtrlInt(ConnectionForm(w).serverProtocolSelector) == kRawTcp)
        return true;
    // A refusal counts only for the server it came from: once the fields name another one, the
    // comparison fails and the rate button is no longer dimmed for this reason.
    return w.sensor.lineOpen() && w.sensor.onNetwork() && !w.sensor.canChangeBaudRate() &&
           w.sensor.openedDevice() == ServerOfFields(w);
}

} // namespace

void UpdateBaudRateChange(Window& w) {
    const bool fixed = FixedLineSettings(w);
    tk::SetCtrlDimmed(ConnectionForm(w).changeBaudRateButton, w.dialog.buttonsHeld > 0 || fixed);
    const std::string reason = Text(Msg::FixedLineSettings);
    const std::string shown = tk::GetCtrlString(ConnectionForm(w).deviceHint);
    // The hint line is shared. The reason is written only into an empty line and removed only
    // while it is still the text shown, so a hint about a failed open survives.
    if (fixed && shown.empty())
        ShowHint(w, reason);
    else if (!fixed && shown == reason)
        ShowHint(w, {});
}

std::string ServerOfFields(Window& w) {
    const PortKind kind = tk::GetCtrlInt(ConnectionForm(w).serverProtocolSelector) == kRawTcp
                              ? PortKind::RawTcp
                              : PortKind::Rfc2217;
    return NetworkPortName(kind, tk::GetCtrlString(ConnectionForm(w).networkAddressInput),
                           tk::GetCtrlString(ConnectionForm(w).serverPortInput));
}

// Picks a number in this order: one that already has the server (the highest if several do), the
// one in use if it holds a server, the highest free one, and last 255. With a serial device on 1
// in use and another server on 255, a new server gets 254.
int UseServer(Window& w, const std::string& server) {
    std::map<int, std::string> map = w.sensor.portMap();
    int port = 0;
    for (const auto& [number, device] : map)
        if (device == server)
            port = number;
    const auto inUse = map.find(w.sensor.portNumber());
    if (port == 0 && inUse != map.end() && ParsePortAddress(inUse->second).kind != PortKind::Serial)
        port = w.sensor.portNumber();
    for (int number = 255; port == 0 && number >= 1; --number)
        if (!map.contains(number))
            port = number;
    if (port == 0)
        port = 255; // every number has a device: the last one is given up
    map[port] = server;
    w.sensor.setPortMap(map);
    return port;
}

void ShowServerOfPortInUse(Window& w) {
    const PortAddress server = ParsePortAddress(w.sensor.devicePathFor(w.sensor.portNumber()));
    if (server.kind == PortKind::Serial)
        return;
    tk::SetCtrlInt(ConnectionForm(w).interfaceSelector, 1);
    w.sensor.setCommType(1);
    tk::SetCtrlInt(ConnectionForm(w).portNumberInput, w.sensor.portNumber());
    if (!server.valid)
        return;
    tk::SetCtrlInt(ConnectionForm(w).serverProtocolSelector,
                   server.kind == PortKind::RawTcp ? kRawTcp : kRfc2217);
    tk::SetCtrlString(ConnectionForm(w).networkAddressInput, server.host);
    tk::SetCtrlString(ConnectionForm(w).serverPortInput, std::to_string(server.port));
}

// The state is kept even during a hold: TryToConnect enables ACCEPT while it still holds the
// buttons, and the button follows when the hold ends.
void SetAcceptDimmed(Window& w, bool dimmed) {
    w.dialog.acceptDimmed = dimmed;
    if (!DialogButtonsHeld(w))
        tk::SetCtrlDimmed(ConnectionForm(w).acceptButton, dimmed);
}

bool DialogButtonsHeld(Window& w) {
    return w.dialog.buttonsHeld > 0;
}

// Only the first hold and the last release redraw the buttons. The count changes before
// ApplyHeldButtons reads it, so that call sees 1 here and 0 in the destructor.
HoldDialogButtons::HoldDialogButtons(Window& w) : window_(w) {
    // ACCEPT's own state is kept in acceptDimmed (SetAcceptDimmed), to come back when the hold ends.
    if (w.dialog.buttonsHeld++ == 0)
        ApplyHeldButtons(w);
}

HoldDialogButtons::~HoldDialogButtons() {
    Window& w = window_;
    // A reset of the dialog's state in between has released them already.
    if (w.dialog.buttonsHeld > 0 && --w.dialog.buttonsHeld == 0)
        ApplyHeldButtons(w);
}

// ---- the connection in use ----

void RememberFormerConnection(Window& w) {
    w.dialog.formerPortMap = w.sensor.portMap();
    FillDeviceList(w);
    // Has to follow FillDeviceList, which puts the field's old text back.
    ShowDeviceOfPort(w);
    ShowHint(w, w.sensor.portOpen() ? std::string() : OpenFailureHint(w.sensor.lastOpenFailure()));
    w.dialog.attempted = false;
    w.dialog.formerOpen = w.sensor.portOpen();
    w.dialog.formerIdentified = w.dialog.formerOpen && SensorConnection(w) == rules::Connection::Identified;
}

DialogFields ReadDialogFields(Window& w) {
    return {tk::GetCtrlInt(ConnectionForm(w).interfaceSelector),
            tk::GetCtrlU16(ConnectionForm(w).portNumberInput),
            tk::GetCtrlU16(ConnectionForm(w).baudRateSelector),
            tk::GetCtrlString(ConnectionForm(w).networkAddressInput),
            tk::GetCtrlString(ConnectionForm(w).serverPortInput),
            tk::GetCtrlInt(ConnectionForm(w).serverProtocolSelector)};
}

void ShowDialogFields(Window& w, const DialogFields& fields) {
    tk::SetCtrlInt(ConnectionForm(w).interfaceSelector, fields.commType);
    tk::SetCtrlInt(ConnectionForm(w).portNumberInput, fields.portNumber);
    tk::SetCtrlInt(ConnectionForm(w).baudRateSelector, fields.baudIndex);
    tk::SetCtrlInt(ConnectionForm(w).serverProtocolSelector, fields.protocol);
    tk::SetCtrlString(ConnectionForm(w).networkAddressInput, fields.netText1);
    tk::SetCtrlString(ConnectionForm(w).serverPortInput, fields.netText2);
}

// Only changes what the link is set to. RestoreFormerConnection reads the port number and rate
// back from the link, so DISCARD calls this first.
void UseConnection(Window& w, const DialogFields& fields) {
    w.sensor.setCommType(fields.commType);
    w.sensor.setPortNumber(fields.portNumber);
    w.sensor.setBaudIndex(fields.baudIndex);
    w.sensor.setServerFields(fields.netText1, fields.netText2);
}

void TakeSavedValuesFromControls(Window& w) {
    w.dialog.saved = ReadDialogFields(w);
}

void ShowConnectDialogAfterFailedEcho(Window& w) {
    // Read before DisplayPanel makes the panel visible. A dialog already open keeps its saved
    // connection, so that DISCARD still returns to the one it was opened on.
    const bool wasOpen = tk::IsPanelVisible(w.shell.connectPanel);
    tk::SetCtrlInt(MainForm(w).connectButton, 1);
    SetAcceptDimmed(w, true);
    if (!wasOpen) {
        ShowServerOfPortInUse(w);
        TakeSavedValuesFromControls(w);
        RememberFormerConnection(w);
        // Must come after RememberFormerConnection, which sets the flag. With false, a DISCARD
        // after an attempt opens the former port again without identifying a sensor.
        w.dialog.formerIdentified = false; // the echo has just failed on it
    }
    tk::DisplayPanel(w.shell.connectPanel);
}
