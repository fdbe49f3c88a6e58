#include "gui/shell/connection_dialog.h"
#include "gui/window/window.h"

#include "core/port_address.h"
#include "core/port_texts.h"
#include "core/status_texts.h"
#include "gui/params/help_texts.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_refresh.h"
#include "gui/shell/sensor_connection.h"
#include "gui/shell/settings.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/connection_form.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/window_operations.h"

#include <QLineEdit>

#include <optional>
#include <utility>

namespace {

constexpr std::uint16_t kHighestBaudIndex = 4; // 115200

QWidget* Dialog(Window& w) {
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
    const Ui::ConnectionDialog& form = ConnectionForm(w);
    const bool serialType = type == 0;
    const std::initializer_list<QWidget*> serialFields = {form.portNumberInput, form.deviceLabel,
                                                          form.deviceSelector, form.refreshDevicesButton};
    const std::initializer_list<QWidget*> serverFields = {form.serverPortInput, form.networkAddressInput,
                                                          form.serverProtocolLabel,
                                                          form.serverProtocolSelector};
    for (QWidget* control : serialFields)
        tk::SetCtrlVisible(control, serialType);
    for (QWidget* control : serverFields)
        tk::SetCtrlVisible(control, !serialType);
    tk::SetComboDropDownVisible(form.networkAddressInput, !serialType);
    UpdateBaudRateChange(w);
}

void CloseDialog(Window& w) {
    tk::SetCtrlVisible(ConnectionForm(w).helpBox, false);
    tk::SetCtrlInt(MainForm(w).connectButton, 0);
    tk::HidePanel(Dialog(w));
}

void OpenDialog(Window& w) {
    ShowServerOfPortInUse(w);
    TakeSavedValuesFromControls(w);
    RememberFormerConnection(w);
    SetFieldVisibility(w, w.dialog.saved.commType);
    SetAcceptDimmed(w, true);
    // While a connection operation holds the buttons they stay dimmed until it ends.
    if (!DialogButtonsHeld(w))
        tk::SetCtrlDimmed(ConnectionForm(w).discardButton, false);
    tk::DisplayPanel(Dialog(w));
}

// After attempts on other ports or rates, the former port is opened again at its former rate and its
// sensor identified again when it had been. Without a former open port the attempt's port is closed.
QCoro::Task<> RestoreFormerConnection(Window& w, int portInUse) {
    if (!w.dialog.attempted)
        co_return;
    w.dialog.attempted = false;
    co_await OtherOperationsEnded(w);
    w.sensor.closePort(portInUse);
    w.sensor.setPortMap(w.dialog.formerPortMap);
    if (!w.dialog.formerOpen) {
        SetSensorControlsDimmed(w, 1);
        co_return;
    }
    // Awaited into a variable: GCC 12 mishandles a co_await inside an if's comparison.
    const int opened = co_await ConnectSensorPort(w, w.sensor.portNumber(), w.sensor.baudIndex());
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
    if (const std::optional<qint32> baud = w.sensor.portOpen() ? w.sensor.serialBaudRate() : std::nullopt) {
        for (std::uint16_t index = 0; index <= kHighestBaudIndex; ++index)
            if (BaudRateForIndex(index) == *baud)
                return index;
    }
    return w.sensor.baudIndex();
}

QCoro::Task<> TryToConnect(Window& w) {
    const HoldDialogButtons held(w);
    const Ui::ConnectionDialog& form = ConnectionForm(w);
    const bool toServer = tk::GetCtrlInt(form.interfaceSelector) == 1;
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
        w.dialog.saved.portNumber = w.sensor.portNumber();
        w.dialog.saved.baudIndex = BaudIndexInUse(w);
        w.dialog.attempted = true;
    }
    w.sensor.closePort(w.sensor.portNumber());
    // A serial server is the device of a port number of its own, which ACCEPT keeps in the settings.
    if (toServer)
        tk::SetCtrlInt(form.portNumberInput, UseServer(w, server));
    w.sensor.setPortNumber(tk::GetCtrlU16(form.portNumberInput));
    w.sensor.setBaudIndex(tk::GetCtrlU16(form.baudRateSelector));
    if (!toServer)
        UseChosenDevice(w, w.sensor.portNumber());
    ShowHint(w, {});
    ShowStatusBoth(w, Text(Msg::InitPort));
    const int opened = co_await ConnectSensorPort(w, w.sensor.portNumber(), w.sensor.baudIndex());
    if (opened < 0) {
        SetAcceptDimmed(w, true);
        ShowHint(w, OpenFailureHint(w.sensor.lastOpenFailure()));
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
    StartOperation(w, SaveSettings(w, w.shell.settingsPath));
    CloseDialog(w);
}

QCoro::Task<> DiscardSettings(Window& w) {
    const HoldDialogButtons held(w);
    const int portInUse = w.sensor.portNumber();
    UseConnection(w, w.dialog.saved);
    ShowDialogFields(w, w.dialog.saved);
    SetAcceptDimmed(w, true);
    CloseDialog(w);
    // Last, so that a former sensor that no longer answers opens the dialog again.
    co_await RestoreFormerConnection(w, portInUse);
}

// CHANGE BAUDRATE pressed: a live mode ends and the dummy frame goes out, shown on the StatusLine.
QCoro::Task<> PrepareBaudRateChange(Window& w) {
    const bool liveModeRuns = !w.sensor.liveModeStopped();
    w.sensor.stopLiveMode();
    if (!liveModeRuns || !w.sensor.lineOpen()) {
        co_await SendDummyFrameShown(w);
        co_return;
    }
    const sensorlink::Outcome<> sent = co_await w.sensor.stop(sensorlink::StopSends::DummyFrame);
    SetStatusText(w, sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    ShowStatusText(w);
}

// The sensor is told the new rate at the old one; once it confirms, the port is opened again at the new
// rate. Without an answer the port keeps its former rate.
QCoro::Task<> ChangeBaudRate(Window& w) {
    const HoldDialogButtons held(w);
    const Ui::ConnectionDialog& form = ConnectionForm(w);
    w.sensor.setBaudIndex(tk::GetCtrlU16(form.baudRateSelector));
    w.sensor.setPortNumber(tk::GetCtrlU16(form.portNumberInput));
    ShowStatusBoth(w, Text(Msg::TryBaudRateChange));
    const sensorlink::Outcome<int> changed = co_await w.sensor.changeBaudRate(w.sensor.baudIndex());
    if (changed.ok()) {
        SetStatusText(w, Text(Msg::BaudRateChanged));
        tk::SetCtrlDimmed(form.tryToConnectButton, false);
        // The sensor no longer listens at the former rate: DISCARD keeps the new one for this port.
        if (w.sensor.portNumber() == w.dialog.saved.portNumber)
            w.dialog.saved.baudIndex = w.sensor.baudIndex();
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

} // namespace

// The main window's CONNECT toggle: its press ends a running live mode (EndLiveMode), its release opens the
// dialog; it stays on while the dialog is open.
void OpenConnectionDialog(Window& w, bool turnedOn) {
    tk::SetCtrlInt(MainForm(w).connectButton, 1);
    if (turnedOn)
        OpenDialog(w);
}

// ---- the dialog's panel -------------------------------------------------------------------------------

const Ui::ConnectionDialog& ConnectionForm(Window& w) {
    return w.connectionDialog->form();
}

ConnectionSettingsDialog::ConnectionSettingsDialog(Window& window) : window_(window) {
    ui_.setupUi(this);
}

// The buttons that use the line end a running live mode on their press and act on their release. A port,
// rate, type or server edited is no longer the one of the last successful attempt: ACCEPT is dimmed. Values
// the program sets raise none of these: the window sets them with the signals blocked.
void ConnectionSettingsDialog::wireUserActions() {
    Window& w = window_;
    for (QAbstractButton* button : {ui_.tryToConnectButton, ui_.acceptButton, ui_.discardButton})
        connect(button, &QAbstractButton::pressed, this, tk::CountedAction(w, &EndLiveMode));
    connect(ui_.tryToConnectButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, [](Window& window) { StartOperation(window, TryToConnect(window)); }));
    connect(ui_.acceptButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &AcceptSettings));
    connect(ui_.discardButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, [](Window& window) { StartOperation(window, DiscardSettings(window)); }));
    // CHANGE BAUDRATE ends what the sensor does on its press (the dummy frame), then changes the rate.
    connect(
        ui_.changeBaudRateButton, &QAbstractButton::pressed, this,
        tk::CountedAction(w, [](Window& window) { StartOperation(window, PrepareBaudRateChange(window)); }));
    connect(ui_.changeBaudRateButton, &QAbstractButton::clicked, this,
            tk::CountedAction(w, [](Window& window) { StartOperation(window, ChangeBaudRate(window)); }));
    connect(ui_.refreshDevicesButton, &QAbstractButton::clicked, this, tk::CountedAction(w, &FillDeviceList));
    connect(ui_.interfaceSelector, &QComboBox::activated, this, tk::CountedAction(w, [this](Window& window) {
                window.sensor.setCommType(tk::GetCtrlInt(ui_.interfaceSelector));
                SetFieldVisibility(window, window.sensor.commType());
            }));
    connect(ui_.portNumberInput, &QSpinBox::valueChanged, this, tk::CountedAction(w, [](Window& window) {
                SettingsEdited(window);
                ShowDeviceOfPort(window);
            }));
    connect(ui_.deviceSelector, &QComboBox::activated, this, tk::CountedAction(w, &SettingsEdited));
    if (QLineEdit* typed = ui_.deviceSelector->lineEdit())
        connect(typed, &QLineEdit::textEdited, this, tk::CountedAction(w, &SettingsEdited));
    connect(ui_.baudRateSelector, &QComboBox::activated, this, tk::CountedAction(w, &SettingsEdited));
    connect(ui_.serverPortInput, &QLineEdit::textEdited, this, tk::CountedAction(w, &SettingsEdited));
    connect(ui_.serverProtocolSelector, &QComboBox::activated, this, tk::CountedAction(w, [](Window& window) {
                UpdateBaudRateChange(window);
                SettingsEdited(window);
            }));
    // A click on the help box hides it.
    tk::HideOnClick(ui_.helpBox, window_.userActions);
}

std::vector<QWidget*> ConnectionSettingsDialog::controls() const {
    return {ui_.interfaceSelector,
            ui_.portNumberInput,
            ui_.networkAddressInput,
            ui_.deviceLabel,
            ui_.deviceSelector,
            ui_.refreshDevicesButton,
            ui_.deviceHint,
            ui_.baudRateSelector,
            ui_.changeBaudRateButton,
            ui_.serverProtocolLabel,
            ui_.serverProtocolSelector,
            ui_.serverPortInput,
            ui_.tryToConnectButton,
            ui_.statusLine,
            ui_.acceptButton,
            ui_.discardButton};
}
