#include "gui/shell/sensor_connection.h"

#include "core/firmware_text.h"
#include "core/firmware_versions.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_display.h"
#include "gui/params/parameter_transfer.h"
#include "gui/profiles/hardware_info.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/sensor_controls.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "link/sensor_port.h"
#include "ui/panel_ids.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

using sensorlink::Status;

// The sensor needs a moment between the steps of its identification.
constexpr double kStepPause = 0.05;

// The echo check with frame 0 of the ParameterSet: 1 with the sync word, 0 for any other reply, -1 without
// one. Its text is shown on both status lines; a run or record reply leaves the text as it was.
QCoro::Task<int> CheckEcho() {
    sensorlink::Outcome<sensorlink::EchoWords> echo{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        echo = co_await link->echoCheck(gParams.set);
    int result = 0;
    if (echo.ok()) {
        SetStatusText(Text(Msg::EchoOk));
        result = 1;
    } else if (echo.status == Status::WrongReply) {
        // Without words the reply was a run or record reply, not an echo.
        if (echo.value.word0 != 0 || echo.value.word1 != 0)
            SetStatusText(Text(Msg::EchoNotSync));
    } else {
        SetStatusText(Text(Msg::ReplyTimeout));
        result = -1;
    }
    ShowStatusTextBoth();
    co_return result;
}

// The firmware text into FirmwareInfo; the number of bytes that had come (72 or more is success).
QCoro::Task<int> ReadFirmwareText() {
    sensorlink::SensorLink* link = SensorLinkInUse();
    if (!link) {
        gLink.firmwareInfo.clear();
        co_return 0;
    }
    const OnRequestWritten waiting(link, frame::CMD_FIRMWARE_INFO, [](std::uint16_t) {
        SetStatusText(Text(Msg::WaitingForFirmware));
        ShowStatusTextBoth();
    });
    const auto firmware = co_await link->readFirmwareText();
    gLink.firmwareInfo = firmware.value.text;
    co_return firmware.value.bytesWaiting;
}

} // namespace

QCoro::Task<int> ConnectSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_PortNumber, port);
    const int result = co_await OpenSensorPort(port, baudIndex);
    ApplySensorControls();
    co_return result;
}

void EndLiveMode() {
    const bool liveModeRuns = gLink.stopRequest == 0;
    gLink.stopRequest = 1;
    if (liveModeRuns)
        StopLinkOperations();
}

QCoro::Task<> OtherOperationsEnded() {
    // Operations end on their own once stopped; a short timer looks again until they have.
    constexpr double kLookAgain = 0.005;
    while (OperationsRunning() > 1)
        co_await SleepFor(kLookAgain);
}

QCoro::Task<> SendDummyFrameShown() {
    sensorlink::Outcome<> sent{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        sent = co_await link->sendDummyFrame();
    SetStatusText(sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    ShowStatusText();
}

QCoro::Task<int> IdentifySensor() {
    // Nothing that talks to the sensor starts between the steps; a sensor whose firmware text did not come
    // gets its controls back as they were.
    const bool dimmedBefore = gShell.sensorControlsDimmed;
    SetSensorControlsDimmed(1);
    co_await SendDummyFrameShown();
    co_await PauseFor(kStepPause);
    int result = co_await CheckEcho();
    if (result != 1) {
        ShowConnectDialogAfterFailedEcho();
        // Nothing came back: the dialog's hint line says what to check.
        if (result < 0)
            ShowHint(Text(Msg::NoAnswerHint));
        SetSensorControlsDimmed(1);
        ShowStatusTextBoth();
        co_return result;
    }
    co_await PauseFor(kStepPause);
    const int firmwareBytes = co_await ReadFirmwareText();
    SetStatusText(gLink.firmwareInfo);
    if (firmwareBytes < sensorlink::SensorLink::kFirmwareTextBytes) {
        SetSensorControlsDimmed(dimmedBefore ? 1 : 0);
        SetStatusText(Text(Msg::FirmwareNotRead));
        ShowStatusTextBoth();
        co_return result;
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
        co_return result;
    }
    co_await PauseFor(kStepPause);
    sensorlink::Outcome<profiles::HardwareInfo> hardware{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = SensorLinkInUse())
        hardware = co_await link->readHardwareInfo();
    result = TakeHardwareInfo(hardware.status, hardware.value);
    const std::uint16_t firmware = gProfile.firmwareVersion;
    if (result == 0) {
        SetStatusText(Text(Msg::HardwareNotRead));
    } else if (firmware >= kFirmwareOldestSupported && firmware <= kFirmwareNewestSupported) {
        co_await PauseFor(kStepPause);
        co_await FetchParameterFrameFromSensor(MEMORY_RAM, 0);
        co_await PauseFor(kStepPause);
        co_await FetchParameterFrameFromSensor(MEMORY_RAM, 1);
        SetStatusText(gLink.firmwareInfo);
        co_await RefreshVideoProfile();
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
    co_return result;
}
