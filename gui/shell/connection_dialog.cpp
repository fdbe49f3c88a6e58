#include "gui/shell/connection_dialog.h"

#include "core/port_address.h"
#include "core/port_texts.h"
#include "core/status_texts.h"
#include "gui/params/help_texts.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/settings.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/serial_port.h"
#include "ui/panel_ids.h"

#include <functional>
#include <utility>

namespace {

constexpr std::uint16_t kHighestBaudIndex = 4; // 115200

int Dialog() {
    return gShell.connectPanel;
}

void ShowStatusBoth(const std::string& text) {
    SetStatusText(text);
    ShowStatusTextBoth();
}

// Type 0 shows the serial fields, type 1 the fields of a serial server; the baud rate belongs to both, as
// an RFC 2217 server sets its line's rate.
void SetFieldVisibility(int type) {
    if (type != 0 && type != 1)
        return;
    const int dlg = Dialog();
    const bool serialType = type == 0;
    for (int ctrl : {CONNECTPANEL_NUMrs232comport, CONNECTPANEL_DeviceLabel, CONNECTPANEL_SerialDevice,
                     CONNECTPANEL_RefreshDevices})
        tk::SetCtrlVisible(dlg, ctrl, serialType);
    for (int ctrl : {CONNECTPANEL_EDITIpAdress, CONNECTPANEL_NetAddress, CONNECTPANEL_NetProtocolLabel,
                     CONNECTPANEL_DROPNetProtocol})
        tk::SetCtrlVisible(dlg, ctrl, !serialType);
    tk::SetComboDropDownVisible(dlg, CONNECTPANEL_NetAddress, !serialType);
    UpdateBaudRateChange();
}

void CloseDialog() {
    const int dlg = Dialog();
    tk::SetCtrlVisible(dlg, CONNECTPANEL_HelpText3, false);
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGBTNConnect, 0);
    tk::HidePanel(dlg);
}

void OpenDialog() {
    const int dlg = Dialog();
    ShowServerOfPortInUse();
    TakeSavedValuesFromControls();
    RememberFormerConnection();
    SetFieldVisibility(gLink.savedCommType);
    SetAcceptDimmed(true);
    // While a connection operation holds the buttons they stay dimmed until it ends.
    if (!DialogButtonsHeld())
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNDiscardComSetting, false);
    tk::DisplayPanel(dlg);
}

// After attempts on other ports or rates, the former port is opened again at its former rate and its
// sensor identified again when it had been. Without a former open port the attempt's port is closed.
QCoro::Task<> RestoreFormerConnection(int portInUse) {
    if (!gConnectDialog.attempted)
        co_return;
    gConnectDialog.attempted = false;
    co_await OtherOperationsEnded();
    serial::CloseCom(portInUse);
    serial::SetPortMap(gConnectDialog.formerPortMap);
    if (!gConnectDialog.formerOpen) {
        SetSensorControlsDimmed(1);
        co_return;
    }
    // Awaited into a variable: GCC 12 mishandles a co_await inside an if's comparison.
    const int opened = co_await ConnectSensorPort(gLink.portNumber, gLink.baudIndex);
    if (opened < 0) {
        SetSensorControlsDimmed(1);
        co_return;
    }
    if (gConnectDialog.formerIdentified)
        co_await IdentifySensor();
    else
        SetSensorControlsDimmed(1);
}

// The rate index the port in use really runs at: after a baud-rate change without an answer, BaudIndex
// names the rate asked for while the port kept its former one.
std::uint16_t BaudIndexInUse() {
    if (serial::IsOpen(gLink.portNumber)) {
        const int baud = serial::CurrentLineSettings().baud;
        for (std::uint16_t index = 0; index <= kHighestBaudIndex; ++index)
            if (BaudRateForIndex(index) == baud)
                return index;
    }
    return gLink.baudIndex;
}

QCoro::Task<> TryToConnect() {
    const HoldDialogButtons held;
    const int dlg = Dialog();
    const bool toServer = tk::GetCtrlInt(dlg, CONNECTPANEL_DROPCommType) == 1;
    const std::string server = toServer ? ServerOfFields() : std::string();
    // Fields that name no server leave the connection in use as it is.
    if (toServer && !ParsePortAddress(server).valid) {
        SetAcceptDimmed(true);
        ShowHint(Text(Msg::ServerFieldsInvalid));
        co_return;
    }
    EndLiveMode();
    co_await OtherOperationsEnded();
    // The first attempt remembers the connection in use; later attempts keep it, so that DISCARD
    // returns to the connection the dialog was opened on.
    if (!gConnectDialog.attempted) {
        gLink.savedPortNumber = gLink.portNumber;
        gLink.savedBaudIndex = BaudIndexInUse();
        gConnectDialog.attempted = true;
    }
    serial::CloseCom(gLink.portNumber);
    // A serial server is the device of a port number of its own, which ACCEPT keeps in the settings.
    if (toServer)
        tk::SetCtrlInt(dlg, CONNECTPANEL_NUMrs232comport, UseServer(server));
    gLink.portNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    gLink.baudIndex = tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate);
    if (!toServer)
        UseChosenDevice(gLink.portNumber);
    ShowHint({});
    ShowStatusBoth(Text(Msg::InitPort));
    const int opened = co_await ConnectSensorPort(gLink.portNumber, gLink.baudIndex);
    if (opened < 0) {
        SetAcceptDimmed(true);
        ShowHint(OpenFailureHint(serial::LastOpenFailure()));
        co_return;
    }
    UpdateBaudRateChange();
    // Awaited into a variable: GCC 12 mishandles a co_await inside an if's comparison.
    const int identified = co_await IdentifySensor();
    if (identified == 1) {
        SetAcceptDimmed(false);
        RefreshDependentControls();
    }
}

void AcceptSettings() {
    DialogFields f = ReadDialogFields();
    gLink.commType = f.commType;
    gLink.portNumber = f.portNumber;
    gLink.baudIndex = f.baudIndex;
    gLink.netText1 = std::move(f.netText1);
    gLink.netText2 = std::move(f.netText2);
    gLink.savedCommType = gLink.commType;
    gLink.savedPortNumber = gLink.portNumber;
    gLink.savedNetText1 = gLink.netText1;
    gLink.savedNetText2 = gLink.netText2;
    gConnectDialog.attempted = false;
    SaveSettings(gShell.settingsPath);
    CloseDialog();
}

QCoro::Task<> DiscardSettings() {
    const HoldDialogButtons held;
    const int dlg = Dialog();
    const int portInUse = gLink.portNumber;
    gLink.commType = gLink.savedCommType;
    gLink.portNumber = gLink.savedPortNumber;
    gLink.baudIndex = gLink.savedBaudIndex;
    gLink.netText1 = gLink.savedNetText1;
    gLink.netText2 = gLink.savedNetText2;
    tk::SetCtrlInt(dlg, CONNECTPANEL_DROPCommType, gLink.commType);
    tk::SetCtrlInt(dlg, CONNECTPANEL_NUMrs232comport, gLink.portNumber);
    tk::SetCtrlInt(dlg, CONNECTPANEL_DROPBaudRate, gLink.baudIndex);
    tk::SetCtrlInt(dlg, CONNECTPANEL_DROPNetProtocol, gConnectDialog.savedProtocol);
    tk::SetCtrlString(dlg, CONNECTPANEL_NetAddress, gLink.netText1);
    tk::SetCtrlString(dlg, CONNECTPANEL_EDITIpAdress, gLink.netText2);
    SetAcceptDimmed(true);
    CloseDialog();
    // Last, so that a former sensor that no longer answers opens the dialog again.
    co_await RestoreFormerConnection(portInUse);
}

// CHANGE BAUDRATE pressed: a live mode ends and the dummy frame goes out, shown on the StatusLine.
QCoro::Task<> PrepareBaudRateChange() {
    const bool liveModeRuns = gLink.stopRequest == 0;
    gLink.stopRequest = 1;
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (!liveModeRuns || !link) {
        co_await SendDummyFrameShown();
        co_return;
    }
    const sensorlink::Outcome<> sent = co_await link->stop(sensorlink::StopSends::DummyFrame);
    SetStatusText(sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    ShowStatusText();
}

// The sensor is told the new rate at the old one; once it confirms, the port is opened again at the new
// rate. Without an answer the port keeps its former rate.
QCoro::Task<> ChangeBaudRate() {
    const HoldDialogButtons held;
    const int dlg = Dialog();
    gLink.baudIndex = tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate);
    gLink.portNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    ShowStatusBoth(Text(Msg::TryBaudRateChange));
    sensorlink::Outcome<int> changed{sensorlink::Status::TimedOut, 0};
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        changed = co_await link->changeBaudRate(gLink.baudIndex);
    if (changed.ok()) {
        SetStatusText(Text(Msg::BaudRateChanged));
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNTryToConnect, false);
        // The sensor no longer listens at the former rate: DISCARD keeps the new one for this port.
        if (gLink.portNumber == gLink.savedPortNumber)
            gLink.savedBaudIndex = gLink.baudIndex;
    } else if (changed.status == sensorlink::Status::PortLost && changed.value < 0) {
        SetStatusText(OpenResultText(changed.value)); // confirmed, but the port did not open again
    } else {
        SetStatusText(Text(Msg::BaudRateChangeTimeout));
    }
    ShowStatusTextBoth();
}

// The port, rate or type shown are no longer those of the last successful attempt.
void SettingsEdited() {
    SetAcceptDimmed(true);
}

// Buttons that use the line end a running live mode first; a right click shows the help text.
int LineButton(int panel, int control, int event, const std::function<void()>& commit) {
    switch (event) {
    case tk::EVENT_LEFT_CLICK:
        EndLiveMode();
        break;
    case tk::EVENT_RIGHT_CLICK:
        RequestHelp(panel, control);
        break;
    case tk::EVENT_COMMIT:
        commit();
        break;
    default:
        break;
    }
    return 0;
}

// A selector the user changes marks the dialog's settings as edited.
int SelectorEdited(int event) {
    if (event == tk::EVENT_VAL_CHANGED)
        SettingsEdited();
    return 0;
}

} // namespace

int CC_TOGGBTNConnect(int panel, int control, int event, void*, int, int) {
    return LineButton(panel, control, event, [panel, control] {
        const int value = tk::GetCtrlInt(panel, control);
        tk::SetCtrlInt(panel, control, 1);
        if (value != 0)
            OpenDialog();
    });
}

int CC_DROPCommType(int panel, int control, int event, void*, int, int) {
    if (event == tk::EVENT_COMMIT) {
        gLink.commType = tk::GetCtrlInt(panel, control);
        SetFieldVisibility(gLink.commType);
    }
    return 0;
}

int CC_CBTNTryToConnect(int panel, int control, int event, void*, int, int) {
    return LineButton(panel, control, event, [] { StartOperation(TryToConnect()); });
}

int CC_CBTNAcceptComSetting(int panel, int control, int event, void*, int, int) {
    return LineButton(panel, control, event, &AcceptSettings);
}

int CC_CBTNDiscardComSetting(int panel, int control, int event, void*, int, int) {
    return LineButton(panel, control, event, [] { StartOperation(DiscardSettings()); });
}

int CC_CBTNChangeBaudRate(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_LEFT_CLICK)
        StartOperation(PrepareBaudRateChange());
    else if (event == tk::EVENT_COMMIT)
        StartOperation(ChangeBaudRate());
    return 0;
}

int CC_NUMrs232comport(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_VAL_CHANGED) {
        SettingsEdited();
        ShowDeviceOfPort();
    }
    return 0;
}

int CC_DROPSerialDevice(int, int, int event, void*, int, int) {
    return SelectorEdited(event);
}

int CC_CBTNRefreshDevices(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_COMMIT)
        FillDeviceList();
    return 0;
}

int CC_DROPBaudRate(int, int, int event, void*, int, int) {
    return SelectorEdited(event);
}

int CC_EDITIpAdress(int, int, int event, void*, int, int) {
    return SelectorEdited(event);
}

int CC_DROPNetProtocol(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_VAL_CHANGED || event == tk::EVENT_COMMIT)
        UpdateBaudRateChange();
    return SelectorEdited(event);
}

void RegisterConnectionDialogCallbacks() {
    tk::RegisterCallback("CC_TOGGBTNConnect", &CC_TOGGBTNConnect);
    tk::RegisterCallback("CC_DROPCommType", &CC_DROPCommType);
    tk::RegisterCallback("CC_CBTNTryToConnect", &CC_CBTNTryToConnect);
    tk::RegisterCallback("CC_CBTNAcceptComSetting", &CC_CBTNAcceptComSetting);
    tk::RegisterCallback("CC_CBTNDiscardComSetting", &CC_CBTNDiscardComSetting);
    tk::RegisterCallback("CC_CBTNChangeBaudRate", &CC_CBTNChangeBaudRate);
    tk::RegisterCallback("CC_NUMrs232comport", &CC_NUMrs232comport);
    tk::RegisterCallback("CC_DROPBaudRate", &CC_DROPBaudRate);
    tk::RegisterCallback("CC_EDITIpAdress", &CC_EDITIpAdress);
    tk::RegisterCallback("CC_DROPNetProtocol", &CC_DROPNetProtocol);
    tk::RegisterCallback("CC_DROPSerialDevice", &CC_DROPSerialDevice);
    tk::RegisterCallback("CC_CBTNRefreshDevices", &CC_CBTNRefreshDevices);
}
