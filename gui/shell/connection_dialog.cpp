#include "gui/shell/connection_dialog.h"

#include "core/port_texts.h"
#include "core/status_texts.h"
#include "gui/params/help_texts.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/settings.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "link/baud_rate_change.h"
#include "link/link_state.h"
#include "link/sensor_port.h"
#include "link/serial_port.h"
#include "link/transaction.h"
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

// Type 0 shows the serial fields, type 1 the two network fields; the selector also switches the
// baud-rate change button, which belongs to the serial settings.
void SetFieldVisibility(int type, bool fromSelector) {
    if (type != 0 && type != 1)
        return;
    const int dlg = Dialog();
    const bool serialType = type == 0;
    for (int ctrl : {CONNECTPANEL_NUMrs232comport, CONNECTPANEL_DROPBaudRate, CONNECTPANEL_DeviceLabel,
                     CONNECTPANEL_SerialDevice, CONNECTPANEL_RefreshDevices, CONNECTPANEL_DeviceHint})
        tk::SetCtrlVisible(dlg, ctrl, serialType);
    tk::SetCtrlVisible(dlg, CONNECTPANEL_EDITIpAdress, !serialType);
    tk::SetCtrlVisible(dlg, CONNECTPANEL_NetAddress, !serialType);
    tk::SetComboDropDownVisible(dlg, CONNECTPANEL_NetAddress, !serialType);
    if (fromSelector)
        tk::SetCtrlVisible(dlg, CONNECTPANEL_CBTNChangeBaudRate, serialType);
}

void CloseDialog() {
    const int dlg = Dialog();
    tk::SetCtrlVisible(dlg, CONNECTPANEL_HelpText3, false);
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_TOGGBTNConnect, 0);
    tk::HidePanel(dlg);
}

void OpenDialog() {
    const int dlg = Dialog();
    TakeSavedValuesFromControls();
    RememberFormerConnection();
    SetFieldVisibility(gLink.savedCommType, false);
    tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNAcceptComSetting, true);
    tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNDiscardComSetting, false);
    tk::DisplayPanel(dlg);
}

// After attempts on other ports or rates, the former port is opened again at its former rate and its
// sensor identified again when it had been. Without a former open port the attempt's port is closed.
void RestoreFormerConnection(int portInUse) {
    if (!gConnectDialog.attempted)
        return;
    gConnectDialog.attempted = false;
    serial::CloseCom(portInUse);
    serial::SetPortMap(gConnectDialog.formerPortMap);
    if (!gConnectDialog.formerOpen) {
        SetSensorControlsDimmed(1);
        return;
    }
    if (ConnectSensorPort(gLink.portNumber, gLink.baudIndex) < 0) {
        SetSensorControlsDimmed(1);
        return;
    }
    if (gConnectDialog.formerIdentified)
        IdentifySensor(gLink.portNumber);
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

void TryToConnect() {
    const int dlg = Dialog();
    if (tk::GetCtrlInt(dlg, CONNECTPANEL_DROPCommType) != 0)
        return;
    gLink.stopRequest = 1;
    tk::ProcessSystemEvents();
    // The first attempt remembers the connection in use; later attempts keep it, so that DISCARD
    // returns to the connection the dialog was opened on.
    if (!gConnectDialog.attempted) {
        gLink.savedPortNumber = gLink.portNumber;
        gLink.savedBaudIndex = BaudIndexInUse();
        gConnectDialog.attempted = true;
    }
    serial::CloseCom(gLink.portNumber);
    gLink.portNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    gLink.baudIndex = tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate);
    UseChosenDevice(gLink.portNumber);
    ShowHint({});
    ShowStatusBoth(Text(Msg::InitPort));
    if (ConnectSensorPort(gLink.portNumber, gLink.baudIndex) < 0) {
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNAcceptComSetting, true);
        ShowHint(OpenFailureHint(serial::LastOpenFailure()));
        return;
    }
    if (IdentifySensor(gLink.portNumber) == 1) {
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNAcceptComSetting, false);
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

void DiscardSettings() {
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
    tk::SetCtrlString(dlg, CONNECTPANEL_NetAddress, gLink.netText1);
    tk::SetCtrlString(dlg, CONNECTPANEL_EDITIpAdress, gLink.netText2);
    tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNAcceptComSetting, true);
    CloseDialog();
    // Last, so that a former sensor that no longer answers opens the dialog again.
    RestoreFormerConnection(portInUse);
}

void ChangeBaudRate() {
    const int dlg = Dialog();
    gLink.baudIndex = tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate);
    gLink.portNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    ShowStatusBoth(Text(Msg::TryBaudRateChange));
    const BaudChangeOutcome outcome = ChangeSensorBaudRate(gLink.baudIndex);
    SetStatusText(outcome.text);
    if (outcome.reopened()) {
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNTryToConnect, false);
        // The sensor no longer listens at the former rate: DISCARD keeps the new one for this port.
        if (gLink.portNumber == gLink.savedPortNumber)
            gLink.savedBaudIndex = gLink.baudIndex;
    }
    ShowStatusTextBoth();
}

// The port, rate or type shown are no longer those of the last successful attempt.
void SettingsEdited() {
    tk::SetCtrlDimmed(Dialog(), CONNECTPANEL_CBTNAcceptComSetting, true);
}

// The dialog's buttons wait for the sensor while events go on; a second button pressed meanwhile would
// close or reopen the port under the first one's feet, so its commit is ignored until the first is done.
void RunExclusive(void (*commit)()) {
    if (gConnectDialog.busy)
        return;
    gConnectDialog.busy = true;
    commit();
    gConnectDialog.busy = false;
}

// Buttons that use the line end a running loop first; a right click shows the help text.
int LineButton(int panel, int control, int event, const std::function<void()>& commit) {
    switch (event) {
    case tk::EVENT_LEFT_CLICK:
        gLink.stopRequest = 1;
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

// The dialog's own buttons: one of their actions at a time.
int DialogButton(int panel, int control, int event, void (*commit)()) {
    return LineButton(panel, control, event, [commit] { RunExclusive(commit); });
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
        SetFieldVisibility(gLink.commType, true);
    }
    return 0;
}

int CC_CBTNTryToConnect(int panel, int control, int event, void*, int, int) {
    return DialogButton(panel, control, event, &TryToConnect);
}

int CC_CBTNAcceptComSetting(int panel, int control, int event, void*, int, int) {
    return DialogButton(panel, control, event, &AcceptSettings);
}

int CC_CBTNDiscardComSetting(int panel, int control, int event, void*, int, int) {
    return DialogButton(panel, control, event, &DiscardSettings);
}

int CC_CBTNChangeBaudRate(int, int, int event, void*, int, int) {
    if (event == tk::EVENT_LEFT_CLICK) {
        gLink.stopRequest = 1;
        SendDummyFrame(gLink.portNumber);
    } else if (event == tk::EVENT_COMMIT) {
        RunExclusive(&ChangeBaudRate);
    }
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

int CC_EDITIpAdress(int, int, int, void*, int, int) {
    return 0;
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
    tk::RegisterCallback("CC_DROPSerialDevice", &CC_DROPSerialDevice);
    tk::RegisterCallback("CC_CBTNRefreshDevices", &CC_CBTNRefreshDevices);
}
