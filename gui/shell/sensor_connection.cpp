#include "gui/shell/sensor_connection.h"

#include "core/firmware_versions.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_transfer.h"
#include "gui/profiles/hardware_info.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "link/identification.h"
#include "link/link_state.h"
#include "link/sensor_port.h"
#include "link/transaction.h"
#include "link/wait.h"
#include "ui/panel_ids.h"

#include <algorithm>

namespace {

// The sensor needs a moment between the steps of its identification.
constexpr double kStepPause = 0.05;

} // namespace

int ConnectSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_PortNumber, port);
    const int result = OpenSensorPort(port, baudIndex);
    ApplySensorControls();
    return result;
}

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
            ShowHint(Text(Msg::NoAnswerHint));
        SetSensorControlsDimmed(1);
        ShowStatusTextBoth();
        return result;
    }
    Pause(kStepPause);
    const int firmwareBytes = ReadFirmwareInfo();
    SetStatusText(gLink.firmwareInfo);
    if (firmwareBytes < kFirmwareTextBytes) {
        SetStatusText(Text(Msg::FirmwareNotRead));
        ShowStatusTextBoth();
        return result;
    }
    const SensorKind kind = ClassifyFirmwareText(gLink.firmwareInfo);
    if (kind == SensorKind::Supported) {
        SetSensorControlsDimmed(0);
    } else {
        SetSensorControlsDimmed(1);
        if (kind == SensorKind::OtherMx)
            tk::MessagePopup(Text(Msg::AttentionTitle), Text(Msg::MxHardwarePopup));
        else if (kind == SensorKind::OtherPy)
            tk::MessagePopup(Text(Msg::AttentionTitle), Text(Msg::PyHardwarePopup));
        ShowStatusTextBoth();
        return result;
    }
    Pause(kStepPause);
    result = ReadHardwareInfo();
    const std::uint16_t firmware = gProfile.firmwareVersion;
    if (result == 0) {
        SetStatusText(Text(Msg::HardwareNotRead));
    } else if (firmware >= kFirmwareOldestSupported && firmware <= kFirmwareNewestSupported) {
        Pause(kStepPause);
        ReadParameterFrame(MEMORY_RAM, 0);
        Pause(kStepPause);
        ReadParameterFrame(MEMORY_RAM, 1);
        SetStatusText(gLink.firmwareInfo);
        VideoRefresh();
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    } else if (firmware < kFirmwareOldestSupported) {
        tk::MessagePopup(Text(Msg::AttentionTitle), Text(Msg::OlderFirmwarePopup));
        SetStatusText(Text(Msg::UseOlderVersion));
        SetSensorControlsDimmed(1);
    } else {
        tk::MessagePopup(Text(Msg::AttentionTitle), Text(Msg::NewerFirmwarePopup));
        SetStatusText(Text(Msg::UseNewerVersion));
        SetSensorControlsDimmed(1);
    }
    ShowStatusTextBoth();
    return result;
}
