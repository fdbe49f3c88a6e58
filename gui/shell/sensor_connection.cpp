#include "gui/shell/sensor_connection.h"
#include "gui/shell/window.h"

#include "core/firmware_text.h"
#include "core/firmware_versions.h"
#include "core/port_address.h"
#include "core/port_texts.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_display.h"
#include "gui/params/parameter_transfer.h"
#include "gui/profiles/hardware_info.h"
#include "gui/shell/connection_panel.h"
#include "gui/shell/control_states.h"
#include "gui/shell/main_form.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/sensor_link.h"
#include "link/sensor_port.h"
#include "model/sleep.h"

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
QCoro::Task<int> CheckEcho(Window& w) {
    sensorlink::Outcome<sensorlink::EchoWords> echo{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = w.sensor.port.openLink())
        echo = co_await link->echoCheck(w.sensor.params);
    int result = 0;
    if (echo.ok()) {
        SetStatusText(w, Text(Msg::EchoOk));
        result = 1;
    } else if (echo.status == Status::WrongReply) {
        // Without words the reply was a run or record reply, not an echo.
        if (echo.value.word0 != 0 || echo.value.word1 != 0)
            SetStatusText(w, Text(Msg::EchoNotSync));
    } else {
        SetStatusText(w, Text(Msg::ReplyTimeout));
        result = -1;
    }
    ShowStatusTextBoth(w);
    co_return result;
}

// The firmware text into FirmwareInfo; the number of bytes that had come (72 or more is success).
QCoro::Task<int> ReadFirmwareText(Window& w) {
    sensorlink::SensorLink* link = w.sensor.port.openLink();
    if (!link) {
        w.sensor.firmwareInfo.clear();
        co_return 0;
    }
    const OnRequestWritten waiting(link, frame::CMD_FIRMWARE_INFO, [&w](std::uint16_t) {
        SetStatusText(w, Text(Msg::WaitingForFirmware));
        ShowStatusTextBoth(w);
    });
    const auto firmware = co_await link->readFirmwareText();
    w.sensor.firmwareInfo = firmware.value.text;
    co_return firmware.value.bytesWaiting;
}

// The text of an open's result: a server's failure in its own words.
std::string OpenResultShown(const sensorlink::OpenFailure& failure, int result) {
    if (result < 0 && ParsePortAddress(failure.device).kind != PortKind::Serial && !failure.reason.empty())
        return failure.reason;
    return OpenResultText(result);
}

} // namespace

void WatchForPortLoss(Window& w) {
    w.sensor.port.setLostHandler([&w](const std::string& reason) {
        w.sensor.liveModeStopped = true;
        // A network server's loss has words of our own (closed, reset, no answer); a serial device's does
        // not.
        const sensorlink::SensorLink* link = w.sensor.port.link();
        const bool server = link && link->isNetworkPort() && !reason.empty();
        ShowLinkNotice(w, Notice::TextBoth, server ? reason : std::string(OpenResultText(serial::ERR_IO)));
        w.sensor.portLost = true;
        OnSensorLineLost(w);
    });
}

QCoro::Task<int> ConnectSensorPort(Window& w, std::uint16_t port, std::uint16_t baudIndex) {
    tk::SetCtrlInt(MainForm(w).portNumberDisplay, port);
    w.sensor.portLost = false;
    w.sensor.port.setReplyTimeout(
        std::chrono::milliseconds(static_cast<long long>(std::ceil(w.sensor.replyTimeout * 1000.0))));
    const int result = co_await w.sensor.port.open(port, BaudRateForIndex(baudIndex));
    ShowLinkNotice(w, Notice::TextBoth, OpenResultShown(w.sensor.port.lastFailure(), result));
    ApplySensorControls(w);
    co_return result;
}

void EndLiveMode(Window& w) {
    const bool liveModeRuns = !w.sensor.liveModeStopped;
    w.sensor.liveModeStopped = true;
    if (liveModeRuns)
        StopLinkOperations(w);
}

QCoro::Task<> OtherOperationsEnded(Window& w) {
    // Operations end on their own once stopped; a short timer looks again until they have.
    constexpr double kLookAgain = 0.005;
    while (w.operationsRunning > 1)
        co_await model::SleepFor(kLookAgain);
}

QCoro::Task<> SendDummyFrameShown(Window& w) {
    sensorlink::Outcome<> sent{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = w.sensor.port.openLink())
        sent = co_await link->sendDummyFrame();
    SetStatusText(w, sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    ShowStatusText(w);
}

QCoro::Task<int> IdentifySensor(Window& w) {
    // Nothing that talks to the sensor starts between the steps; a sensor whose firmware text did not come
    // gets its controls back as they were.
    const bool dimmedBefore = w.shell.sensorControlsDimmed;
    SetSensorControlsDimmed(w, 1);
    // What the sensor measured before is not this sensor's.
    w.sensor.measured = false;
    co_await SendDummyFrameShown(w);
    co_await PauseFor(w, kStepPause);
    int result = co_await CheckEcho(w);
    if (result != 1) {
        ShowConnectDialogAfterFailedEcho(w);
        // Nothing came back: the dialog's hint line says what to check.
        if (result < 0)
            ShowHint(w, Text(Msg::NoAnswerHint));
        SetSensorControlsDimmed(w, 1);
        ShowStatusTextBoth(w);
        co_return result;
    }
    co_await PauseFor(w, kStepPause);
    const int firmwareBytes = co_await ReadFirmwareText(w);
    SetStatusText(w, w.sensor.firmwareInfo);
    if (firmwareBytes < sensorlink::SensorLink::kFirmwareTextBytes) {
        SetSensorControlsDimmed(w, dimmedBefore ? 1 : 0);
        SetStatusText(w, Text(Msg::FirmwareNotRead));
        ShowStatusTextBoth(w);
        co_return result;
    }
    const SensorKind kind = ClassifyFirmwareText(w.sensor.firmwareInfo);
    if (kind == SensorKind::Supported) {
        SetSensorControlsDimmed(w, 0);
    } else {
        SetSensorControlsDimmed(w, 1);
        if (kind == SensorKind::OtherMx)
            co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::MxHardwarePopup));
        else if (kind == SensorKind::OtherPy)
            co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::PyHardwarePopup));
        ShowStatusTextBoth(w);
        co_return result;
    }
    co_await PauseFor(w, kStepPause);
    sensorlink::Outcome<profiles::HardwareInfo> hardware{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = w.sensor.port.openLink())
        hardware = co_await link->readHardwareInfo();
    result = TakeHardwareInfo(w, hardware.status, hardware.value);
    const std::uint16_t firmware = w.sensor.profile.firmwareVersion;
    if (result == 0) {
        SetStatusText(w, Text(Msg::HardwareNotRead));
    } else if (firmware >= kFirmwareOldestSupported && firmware <= kFirmwareNewestSupported) {
        co_await PauseFor(w, kStepPause);
        co_await ReadBothFramesFromSensor(w, MEMORY_RAM, kStepPause);
        SetStatusText(w, w.sensor.firmwareInfo);
        co_await RefreshVideoProfile(w);
    } else if (firmware < kFirmwareOldestSupported) {
        co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::OlderFirmwarePopup));
        SetStatusText(w, Text(Msg::UseOlderVersion));
        SetSensorControlsDimmed(w, 1);
    } else {
        co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::NewerFirmwarePopup));
        SetStatusText(w, Text(Msg::UseNewerVersion));
        SetSensorControlsDimmed(w, 1);
    }
    ShowStatusTextBoth(w);
    co_return result;
}
