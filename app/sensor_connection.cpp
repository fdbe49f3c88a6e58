/*
 * Opens the sensor's port and takes a sensor through its identification: a dummy frame, the echo
 * check, the firmware text, the hardware info and then the parameter frames. A failed echo, a
 * short firmware text or an unsupported kind ends the sequence early. The shared link, profile,
 * parameter and video state carries data between the steps, while the status text, popups and
 * dimmed controls show the user how it went.
 */
#include "sensor_connection.h"

#include "app/connection_panel.h"
#include "app/sensor_controls.h"
#include "app/shell_state.h"
#include "app/status.h"
#include "app/toolkit.h"
#include "core/firmware_versions.h"
#include "display/video_mode.h"
#include "display/video_state.h"
#include "link/identification.h"
#include "link/link_state.h"
#include "link/sensor_port.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "params/param_state.h"
#include "params/parameter_transfer.h"
#include "profiles/hardware_info.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

#include <algorithm>

namespace {

// The sensor needs a moment between the steps of its identification.
constexpr double kStepPause = 0.05;

} // namespace

// The requested port is shown even if opening fails. The controls are updated after the attempt
// because they depend on whether the line is open.
int ConnectSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_PortNumber, port);
    const int result = OpenSensorPort(port, baudIndex);
    ApplySensorControls();
    return result;
}

// Returns the echo result when it ends before the hardware read, and the result of
// ReadHardwareInfo after that. A sensor refused for its kind therefore still returns 1 from the
// echo.
int IdentifySensor(int port) {
    SendDummyFrame(port);
    Pause(kStepPause);
    const EchoReply echo = EchoCheck(gParams.set);
    if (!echo.statusText.empty())
        SetStatusText(echo.statusText);
    ShowStatusTextBoth();
    int result = echo.echo;
    if (result != 1) {
        ShowConnectDialogAfterFailedEcho();
        // Nothing came back: the dialog's hint line says what to check.
        if (result < 0)
            ShowHint("No answer from the sensor: check the cable, the port number and the baud rate.");
        SetSensorControlsDimmed(1);
        ShowStatusTextBoth();
        return result;
    }
    Pause(kStepPause);
    const int firmwareBytes = ReadFirmwareInfo();
    SetStatusText(gLink.firmwareInfo);
    // The text is on the status line already; a short one is replaced by the error, and the
    // dimming is left as it was.
    if (firmwareBytes < kFirmwareTextBytes) {
        SetStatusText("Error reading firmware-info!");
        ShowStatusTextBoth();
        return result;
    }
    const SensorKind kind = ClassifyFirmwareText(gLink.firmwareInfo);
    if (kind == SensorKind::Supported) {
        SetSensorControlsDimmed(0);
    } else {
        SetSensorControlsDimmed(1);
        if (kind == SensorKind::OtherMx)
            tk::MessagePopup("Attention !!!",
                             "Incompatible hardware detected!\nPlease use KORVA-MX-Vador software version!");
        else if (kind == SensorKind::OtherPy)
            tk::MessagePopup("Attention !!!",
                             "Incompatible hardware detected!\nPlease use KORVA-PY-Vador software version!");
        ShowStatusTextBoth();
        return result;
    }
    Pause(kStepPause);
    result = ReadHardwareInfo();
    // Taken after the hardware read, so that it is the profile's value at this point; both limits
    // of the supported range are inclusive.
    const std::uint16_t firmware = gProfile.firmwareVersion;
    if (result == 0) {
        SetStatusText("Error reading HARDWARE-info!");
    } else if (firmware >= kFirmwareOldestSupported && firmware <= kFirmwareNewestSupported) {
        Pause(kStepPause);
        ReadParameterFrame(MEMORY_RAM, 0);
        Pause(kStepPause);
        ReadParameterFrame(MEMORY_RAM, 1);
        SetStatusText(gLink.firmwareInfo);
        VideoRefresh();
        // The preview starts out equal to the sensor's curve and must hold at least as many
        // elements.
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    } else if (firmware < kFirmwareOldestSupported) {
        tk::MessagePopup("Attention !!!",
                         "Incompatible or older firmware detected!\nPlease use KORVA-QZ-Vador "
                         "software version 1.x or 2.x !");
        SetStatusText("Please use KORVA-QZ-Vador Version 1.x or 2.x !");
        // The controls were enabled when the kind was accepted, so a version outside the range has
        // to dim them again.
        SetSensorControlsDimmed(1);
    } else {
        tk::MessagePopup("Attention !!!",
                         "Incompatible or newer firmware detected!\nPlease use KORVA-QZ-Vador "
                         "software version > 3.18!");
        SetStatusText("Please use KORVA-QZ-Vador Version > 3.18 !");
        SetSensorControlsDimmed(1);
    }
    ShowStatusTextBoth();
    return result;
}
