#include "gui/shell/connection_panel.h"

#include "core/port_address.h"
#include "core/status_texts.h"
#include "gui/shell/shell_state.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/serial_devices.h"
#include "link/serial_port.h"
#include "ui/panel_ids.h"

#include <utility>

ConnectionDialogState gConnectDialog;

void ResetConnectionDialogState() {
    gConnectDialog = ConnectionDialogState{};
}

namespace {

int Dialog() {
    return gShell.connectPanel;
}

bool ValidPort(int port) {
    return port >= 1 && port <= 255;
}

bool SensorControlsEnabled() {
    return !tk::IsCtrlDimmed(gShell.mainPanel, MAINPANEL_BTNRun);
}

} // namespace

// ---- devices ----

void FillDeviceList() {
    const int dlg = Dialog();
    const std::string shown = tk::GetCtrlString(dlg, CONNECTPANEL_SerialDevice);
    tk::ClearListCtrl(dlg, CONNECTPANEL_SerialDevice);
    int index = 0;
    for (const SerialDevice& device : ListSerialDevices()) {
        tk::ReplaceListItem(dlg, CONNECTPANEL_SerialDevice, index, device.path, index);
        ++index;
    }
    tk::SetCtrlString(dlg, CONNECTPANEL_SerialDevice, shown);
}

void ShowDeviceOfPort() {
    const int port = tk::GetCtrlInt(Dialog(), CONNECTPANEL_NUMrs232comport);
    tk::SetCtrlString(Dialog(), CONNECTPANEL_SerialDevice,
                      ValidPort(port) ? serial::DevicePathForPort(port) : "");
}

void UseChosenDevice(int port) {
    std::string device = tk::GetCtrlString(Dialog(), CONNECTPANEL_SerialDevice);
    const auto first = device.find_first_not_of(" \t");
    device =
        first == std::string::npos ? "" : device.substr(first, device.find_last_not_of(" \t") - first + 1);
    if (!ValidPort(port) || device.empty() || device == serial::DevicePathForPort(port))
        return;
    std::map<int, std::string> map = serial::PortMap();
    map[port] = device;
    serial::SetPortMap(map);
}

// What the user can do about a port that did not open; empty when there is nothing to add. The device
// field shows which device it was.
std::string OpenFailureHint(const serial::OpenFailure& failure) {
    if (failure.result >= 0 || failure.device.empty())
        return {};
    if (failure.permission) {
        std::string group = DeviceGroup(failure.device);
        if (group == "root")
            group = "dialout";
        return NoAccessHint(group);
    }
    if (failure.result == serial::ERR_NO_PORT)
        return Text(Msg::NoDeviceHint);
    return {};
}

void ShowHint(const std::string& text) {
    tk::SetCtrlString(Dialog(), CONNECTPANEL_DeviceHint, text);
}

// ---- buttons held while a connection operation runs ----

namespace {

void ApplyHeldButtons() {
    const int dlg = Dialog();
    const bool held = gConnectDialog.buttonsHeld > 0;
    for (int ctrl : {CONNECTPANEL_CBTNTryToConnect, CONNECTPANEL_CBTNDiscardComSetting})
        tk::SetCtrlDimmed(dlg, ctrl, held);
    tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNAcceptComSetting, held || gConnectDialog.acceptDimmed);
    UpdateBaudRateChange();
}

constexpr int kRfc2217 = 0;
constexpr int kRawTcp = 1;

// The server's line settings are fixed: raw TCP is chosen, or the server in use refused the option.
bool FixedLineSettings() {
    const int dlg = Dialog();
    if (tk::GetCtrlInt(dlg, CONNECTPANEL_DROPCommType) != 1)
        return false;
    if (tk::GetCtrlInt(dlg, CONNECTPANEL_DROPNetProtocol) == kRawTcp)
        return true;
    const sensorlink::SensorLink* link = serial::OpenLink();
    return link && link->isNetworkPort() && !link->canChangeBaudRate() &&
           link->devicePath().toStdString() == ServerOfFields();
}

} // namespace

void UpdateBaudRateChange() {
    const int dlg = Dialog();
    const bool fixed = FixedLineSettings();
    tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNChangeBaudRate, gConnectDialog.buttonsHeld > 0 || fixed);
    const std::string reason = Text(Msg::FixedLineSettings);
    const std::string shown = tk::GetCtrlString(dlg, CONNECTPANEL_DeviceHint);
    if (fixed && shown.empty())
        ShowHint(reason);
    else if (!fixed && shown == reason)
        ShowHint({});
}

std::string ServerOfFields() {
    const int dlg = Dialog();
    const PortKind kind =
        tk::GetCtrlInt(dlg, CONNECTPANEL_DROPNetProtocol) == kRawTcp ? PortKind::RawTcp : PortKind::Rfc2217;
    return NetworkPortName(kind, tk::GetCtrlString(dlg, CONNECTPANEL_NetAddress),
                           tk::GetCtrlString(dlg, CONNECTPANEL_EDITIpAdress));
}

int UseServer(const std::string& server) {
    std::map<int, std::string> map = serial::PortMap();
    int port = 0;
    for (const auto& [number, device] : map)
        if (device == server)
            port = number;
    const auto inUse = map.find(gLink.portNumber);
    if (port == 0 && inUse != map.end() && ParsePortAddress(inUse->second).kind != PortKind::Serial)
        port = gLink.portNumber;
    for (int number = 255; port == 0 && number >= 1; --number)
        if (!map.contains(number))
            port = number;
    if (port == 0)
        port = 255; // every number has a device: the last one is given up
    map[port] = server;
    serial::SetPortMap(map);
    return port;
}

void ShowServerOfPortInUse() {
    const int dlg = Dialog();
    const PortAddress server = ParsePortAddress(serial::DevicePathForPort(gLink.portNumber));
    if (server.kind == PortKind::Serial)
        return;
    tk::SetCtrlInt(dlg, CONNECTPANEL_DROPCommType, 1);
    gLink.commType = 1;
    tk::SetCtrlInt(dlg, CONNECTPANEL_NUMrs232comport, gLink.portNumber);
    if (!server.valid)
        return;
    tk::SetCtrlInt(dlg, CONNECTPANEL_DROPNetProtocol, server.kind == PortKind::RawTcp ? kRawTcp : kRfc2217);
    tk::SetCtrlString(dlg, CONNECTPANEL_NetAddress, server.host);
    tk::SetCtrlString(dlg, CONNECTPANEL_EDITIpAdress, std::to_string(server.port));
}

void SetAcceptDimmed(bool dimmed) {
    gConnectDialog.acceptDimmed = dimmed;
    if (!DialogButtonsHeld())
        tk::SetCtrlDimmed(Dialog(), CONNECTPANEL_CBTNAcceptComSetting, dimmed);
}

bool DialogButtonsHeld() {
    return gConnectDialog.buttonsHeld > 0;
}

HoldDialogButtons::HoldDialogButtons() {
    if (gConnectDialog.buttonsHeld++ == 0) {
        gConnectDialog.acceptDimmed = tk::IsCtrlDimmed(Dialog(), CONNECTPANEL_CBTNAcceptComSetting);
        ApplyHeldButtons();
    }
}

HoldDialogButtons::~HoldDialogButtons() {
    // A reset of the dialog's state in between has released them already.
    if (gConnectDialog.buttonsHeld > 0 && --gConnectDialog.buttonsHeld == 0)
        ApplyHeldButtons();
}

// ---- the connection in use ----

void RememberFormerConnection() {
    gConnectDialog.formerPortMap = serial::PortMap();
    FillDeviceList();
    ShowDeviceOfPort();
    ShowHint(serial::IsOpen(gLink.portNumber) ? std::string() : OpenFailureHint(serial::LastOpenFailure()));
    gConnectDialog.attempted = false;
    gConnectDialog.formerOpen = serial::IsOpen(gLink.portNumber);
    gConnectDialog.formerIdentified = gConnectDialog.formerOpen && SensorControlsEnabled();
}

DialogFields ReadDialogFields() {
    const int dlg = Dialog();
    return {tk::GetCtrlInt(dlg, CONNECTPANEL_DROPCommType), tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport),
            tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate), tk::GetCtrlString(dlg, CONNECTPANEL_NetAddress),
            tk::GetCtrlString(dlg, CONNECTPANEL_EDITIpAdress)};
}

void TakeSavedValuesFromControls() {
    DialogFields f = ReadDialogFields();
    gLink.savedCommType = f.commType;
    gLink.savedPortNumber = f.portNumber;
    gLink.savedBaudIndex = f.baudIndex;
    gLink.savedNetText1 = std::move(f.netText1);
    gLink.savedNetText2 = std::move(f.netText2);
    gConnectDialog.savedProtocol = tk::GetCtrlInt(Dialog(), CONNECTPANEL_DROPNetProtocol);
}

void ShowConnectDialogAfterFailedEcho() {
    const int dlg = Dialog();
    const bool wasOpen = tk::IsPanelVisible(dlg);
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGBTNConnect, 1);
    SetAcceptDimmed(true);
    if (!wasOpen) {
        ShowServerOfPortInUse();
        TakeSavedValuesFromControls();
        RememberFormerConnection();
        gConnectDialog.formerIdentified = false; // the echo has just failed on it
    }
    tk::DisplayPanel(dlg);
}
