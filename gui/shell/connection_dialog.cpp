#include "gui/shell/connection_dialog.h"
#include "gui/shell/window.h"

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
#include "link/sensor_link.h"
#include "ui/panel_ids.h"

#include <functional>
#include <utility>

namespace {

constexpr std::uint16_t kHighestBaudIndex = 4; // 115200

int Dialog(Window& w) {
    return w.shell.connectPanel;
}

void ShowStatusBoth(Window& w, const std::string& text) {
    SetStatusText(w, text);
    ShowStatusTextBoth(w);
}

// Type 0 shows the serial fields, type 1 the fields of a serial server; the baud rate belongs to both, as
// an RFC 2217 server sets its line's rate.
void SetFieldVisibility(Window& w, int type) {
    if (type != 0 && type != 1)
        return;
    const int dlg = Dialog(w);
    const bool serialType = type == 0;
    for (int ctrl : {CONNECTPANEL_NUMrs232comport, CONNECTPANEL_DeviceLabel, CONNECTPANEL_SerialDevice,
                     CONNECTPANEL_RefreshDevices})
        tk::SetCtrlVisible(dlg, ctrl, serialType);
    for (int ctrl : {CONNECTPANEL_EDITIpAdress, CONNECTPANEL_NetAddress, CONNECTPANEL_NetProtocolLabel,
                     CONNECTPANEL_DROPNetProtocol})
        tk::SetCtrlVisible(dlg, ctrl, !serialType);
    tk::SetComboDropDownVisible(dlg, CONNECTPANEL_NetAddress, !serialType);
    UpdateBaudRateChange(w);
}

void CloseDialog(Window& w) {
    const int dlg = Dialog(w);
    tk::SetCtrlVisible(dlg, CONNECTPANEL_HelpText3, false);
    tk::SetCtrlInt(w.shell.mainPanel, MAINPANEL_TOGGBTNConnect, 0);
    tk::HidePanel(dlg);
}

void OpenDialog(Window& w) {
    const int dlg = Dialog(w);
    ShowServerOfPortInUse(w);
    TakeSavedValuesFromControls(w);
    RememberFormerConnection(w);
    SetFieldVisibility(w, w.dialog.saved.commType);
    SetAcceptDimmed(w, true);
    // While a connection operation holds the buttons they stay dimmed until it ends.
    if (!DialogButtonsHeld(w))
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNDiscardComSetting, false);
    tk::DisplayPanel(dlg);
}

// After attempts on other ports or rates, the former port is opened again at its former rate and its
// sensor identified again when it had been. Without a former open port the attempt's port is closed.
QCoro::Task<> RestoreFormerConnection(Window& w, int portInUse) {
    if (!w.dialog.attempted)
        co_return;
    w.dialog.attempted = false;
    co_await OtherOperationsEnded(w);
    w.sensor.closePort(portInUse);
    w.sensor.port.setPortMap(w.dialog.formerPortMap);
    if (!w.dialog.formerOpen) {
        SetSensorControlsDimmed(w, 1);
        co_return;
    }
    // Awaited into a variable: GCC 12 mishandles a co_await inside an if's comparison.
    const int opened = co_await ConnectSensorPort(w, w.sensor.portNumber, w.sensor.baudIndex);
    if (opened < 0) {
        SetSensorControlsDimmed(w, 1);
        co_return;
    }
    if (w.dialog.formerIdentified)
        co_await IdentifySensor(w);
    else
        SetSensorControlsDimmed(w, 1);
}

// The rate index the port in use really runs at: after a baud-rate change without an answer, BaudIndex
// names the rate asked for while the port kept its former one.
std::uint16_t BaudIndexInUse(Window& w) {
    if (w.sensor.portOpen() && w.sensor.port.openLink()->serialPort()) {
        const int baud = w.sensor.port.openLink()->baudRate();
        for (std::uint16_t index = 0; index <= kHighestBaudIndex; ++index)
            if (BaudRateForIndex(index) == baud)
                return index;
    }
    return w.sensor.baudIndex;
}

QCoro::Task<> TryToConnect(Window& w) {
    const HoldDialogButtons held(w);
    const int dlg = Dialog(w);
    const bool toServer = tk::GetCtrlInt(dlg, CONNECTPANEL_DROPCommType) == 1;
    const std::string server = toServer ? ServerOfFields(w) : std::string();
    // Fields that name no server leave the connection in use as it is.
    if (toServer && !ParsePortAddress(server).valid) {
        SetAcceptDimmed(w, true);
        ShowHint(w, Text(Msg::ServerFieldsInvalid));
        co_return;
    }
    EndLiveMode(w);
    co_await OtherOperationsEnded(w);
    // The first attempt remembers the connection in use; later attempts keep it, so that DISCARD
    // returns to the connection the dialog was opened on.
    if (!w.dialog.attempted) {
        w.dialog.saved.portNumber = w.sensor.portNumber;
        w.dialog.saved.baudIndex = BaudIndexInUse(w);
        w.dialog.attempted = true;
    }
    w.sensor.closePort(w.sensor.portNumber);
    // A serial server is the device of a port number of its own, which ACCEPT keeps in the settings.
    if (toServer)
        tk::SetCtrlInt(dlg, CONNECTPANEL_NUMrs232comport, UseServer(w, server));
    w.sensor.portNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    w.sensor.baudIndex = tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate);
    if (!toServer)
        UseChosenDevice(w, w.sensor.portNumber);
    ShowHint(w, {});
    ShowStatusBoth(w, Text(Msg::InitPort));
    const int opened = co_await ConnectSensorPort(w, w.sensor.portNumber, w.sensor.baudIndex);
    if (opened < 0) {
        SetAcceptDimmed(w, true);
        ShowHint(w, OpenFailureHint(w.sensor.port.lastFailure()));
        co_return;
    }
    UpdateBaudRateChange(w);
    // Awaited into a variable: GCC 12 mishandles a co_await inside an if's comparison.
    const int identified = co_await IdentifySensor(w);
    if (identified == 1) {
        SetAcceptDimmed(w, false);
        RefreshDependentControls(w);
    }
}

void AcceptSettings(Window& w) {
    w.dialog.saved = ReadDialogFields(w);
    UseConnection(w, w.dialog.saved);
    w.dialog.attempted = false;
    SaveSettings(w, w.shell.settingsPath);
    CloseDialog(w);
}

QCoro::Task<> DiscardSettings(Window& w) {
    const HoldDialogButtons held(w);
    const int portInUse = w.sensor.portNumber;
    UseConnection(w, w.dialog.saved);
    ShowDialogFields(w, w.dialog.saved);
    SetAcceptDimmed(w, true);
    CloseDialog(w);
    // Last, so that a former sensor that no longer answers opens the dialog again.
    co_await RestoreFormerConnection(w, portInUse);
}

// CHANGE BAUDRATE pressed: a live mode ends and the dummy frame goes out, shown on the StatusLine.
QCoro::Task<> PrepareBaudRateChange(Window& w) {
    const bool liveModeRuns = !w.sensor.liveModeStopped;
    w.sensor.liveModeStopped = true;
    sensorlink::SensorLink* link = w.sensor.port.openLink();
    if (!liveModeRuns || !link) {
        co_await SendDummyFrameShown(w);
        co_return;
    }
    const sensorlink::Outcome<> sent = co_await link->stop(sensorlink::StopSends::DummyFrame);
    SetStatusText(w, sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    ShowStatusText(w);
}

// The sensor is told the new rate at the old one; once it confirms, the port is opened again at the new
// rate. Without an answer the port keeps its former rate.
QCoro::Task<> ChangeBaudRate(Window& w) {
    const HoldDialogButtons held(w);
    const int dlg = Dialog(w);
    w.sensor.baudIndex = tk::GetCtrlU16(dlg, CONNECTPANEL_DROPBaudRate);
    w.sensor.portNumber = tk::GetCtrlU16(dlg, CONNECTPANEL_NUMrs232comport);
    ShowStatusBoth(w, Text(Msg::TryBaudRateChange));
    sensorlink::Outcome<int> changed{sensorlink::Status::TimedOut, 0};
    if (sensorlink::SensorLink* link = w.sensor.port.openLink())
        changed = co_await link->changeBaudRate(w.sensor.baudIndex);
    if (changed.ok()) {
        SetStatusText(w, Text(Msg::BaudRateChanged));
        tk::SetCtrlDimmed(dlg, CONNECTPANEL_CBTNTryToConnect, false);
        // The sensor no longer listens at the former rate: DISCARD keeps the new one for this port.
        if (w.sensor.portNumber == w.dialog.saved.portNumber)
            w.dialog.saved.baudIndex = w.sensor.baudIndex;
    } else if (changed.status == sensorlink::Status::PortLost && changed.value < 0) {
        SetStatusText(w, OpenResultText(changed.value)); // confirmed, but the port did not open again
    } else {
        SetStatusText(w, Text(Msg::BaudRateChangeTimeout));
    }
    ShowStatusTextBoth(w);
}

// The port, rate or type shown are no longer those of the last successful attempt.
void SettingsEdited(Window& w) {
    SetAcceptDimmed(w, true);
}

// Buttons that use the line end a running live mode first; a right click shows the help text.
int LineButton(Window& w, int panel, int control, int event, const std::function<void()>& commit) {
    switch (event) {
    case tk::EVENT_LEFT_CLICK:
        EndLiveMode(w);
        break;
    case tk::EVENT_RIGHT_CLICK:
        RequestHelp(w, panel, control);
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
int SelectorEdited(Window& w, int event) {
    if (event == tk::EVENT_VAL_CHANGED)
        SettingsEdited(w);
    return 0;
}

} // namespace

int CC_TOGGBTNConnect(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return LineButton(w, panel, control, event, [&w, panel, control] {
        const int value = tk::GetCtrlInt(panel, control);
        tk::SetCtrlInt(panel, control, 1);
        if (value != 0)
            OpenDialog(w);
    });
}

int CC_DROPCommType(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_COMMIT) {
        w.sensor.commType = tk::GetCtrlInt(panel, control);
        SetFieldVisibility(w, w.sensor.commType);
    }
    return 0;
}

int CC_CBTNTryToConnect(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return LineButton(w, panel, control, event, [&w] { StartOperation(w, TryToConnect(w)); });
}

int CC_CBTNAcceptComSetting(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return LineButton(w, panel, control, event, [&w] { AcceptSettings(w); });
}

int CC_CBTNDiscardComSetting(int panel, int control, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return LineButton(w, panel, control, event, [&w] { StartOperation(w, DiscardSettings(w)); });
}

int CC_CBTNChangeBaudRate(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_LEFT_CLICK)
        StartOperation(w, PrepareBaudRateChange(w));
    else if (event == tk::EVENT_COMMIT)
        StartOperation(w, ChangeBaudRate(w));
    return 0;
}

int CC_NUMrs232comport(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_VAL_CHANGED) {
        SettingsEdited(w);
        ShowDeviceOfPort(w);
    }
    return 0;
}

int CC_DROPSerialDevice(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return SelectorEdited(w, event);
}

int CC_CBTNRefreshDevices(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_COMMIT)
        FillDeviceList(w);
    return 0;
}

int CC_DROPBaudRate(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return SelectorEdited(w, event);
}

int CC_EDITIpAdress(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    return SelectorEdited(w, event);
}

int CC_DROPNetProtocol(int, int, int event, void* callbackData, int, int) {
    Window& w = WindowOf(callbackData);
    if (event == tk::EVENT_VAL_CHANGED || event == tk::EVENT_COMMIT)
        UpdateBaudRateChange(w);
    return SelectorEdited(w, event);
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
