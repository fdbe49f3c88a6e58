#include "gui/shell/sensor_connection.h"

#include "core/firmware_versions.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_display.h"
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

// What the beginning of the firmware text says about the sensor on the line.
enum class SensorKind { Supported, OtherMx, OtherPy, Unknown };

SensorKind ClassifyFirmwareText(const std::string& text) {
    const auto startsWith = [&text](const char* prefix) { return text.rfind(prefix, 0) == 0; };
    if (startsWith("KORVA-QZ") || startsWith("KORVA-DUO"))
        return SensorKind::Supported;
    if (startsWith("KORVA-MX"))
        return SensorKind::OtherMx;
    if (startsWith("KORVA-PY"))
        return SensorKind::OtherPy;
    return SensorKind::Unknown;
}

// The protocol's pause of `seconds`, scaled as every fixed pause is.
QCoro::Task<> PauseFor(double seconds) {
    co_await Delay(seconds * gLink.pauseScale);
}

QCoro::Task<> StopLink(sensorlink::SensorLink* link) {
    co_await link->stop(sensorlink::StopSends::Nothing);
}

// Calls `show` each time the link has written a frame with `command`: the texts that say a reply is
// awaited appear at that moment. Disconnects when it goes out of scope.
class OnRequestWritten {
  public:
    template <typename Show>
    OnRequestWritten(sensorlink::SensorLink* link, std::uint16_t command, Show show)
        : connection_(QObject::connect(link, &sensorlink::SensorLink::requestWritten, link,
                                       [command, show](quint16 written, quint16) {
                                           if (written == command)
                                               show();
                                       })) {}
    ~OnRequestWritten() { QObject::disconnect(connection_); }
    OnRequestWritten(const OnRequestWritten&) = delete;
    OnRequestWritten& operator=(const OnRequestWritten&) = delete;

  private:
    QMetaObject::Connection connection_;
};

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
    const OnRequestWritten waiting(link, frame::CMD_FIRMWARE_INFO, [] {
        SetStatusText(Text(Msg::WaitingForFirmware));
        ShowStatusTextBoth();
    });
    const auto firmware = co_await link->readFirmwareText();
    gLink.firmwareInfo = firmware.value.text;
    co_return firmware.value.bytesWaiting;
}

// Frame `frameIndex` of the sensor's RAM into the ParameterSet; after frame 1 the set is shown in the
// controls, with the graphs its modes call for.
QCoro::Task<> ReadRamFrame(std::uint16_t frameIndex) {
    sensorlink::Outcome<sensorlink::DataWords> read{Status::PortLost, {}};
    if (sensorlink::SensorLink* link = SensorLinkInUse()) {
        const OnRequestWritten waiting(link, frame::CMD_READ_RAM,
                                       [] { ShowStatusLine(Text(Msg::WaitingForParameterFrame)); });
        read = co_await link->readParameterFrame(sensorlink::Memory::Ram, frameIndex, gParams.set);
    }
    if (read.ok())
        params::UnpackFrame(gParams.set, frameIndex, read.value.data());
    SetStatusText(read.ok() ? Text(Msg::ParameterFrameReceived) : Text(Msg::ReplyTimeout));
    if (frameIndex != 1 || !read.ok()) {
        ShowStatusText();
        co_return;
    }
    const rules::DependentControls graphs =
        rules::DecideDependentControls(rules::Trigger::SetRead, ModesOfSet(), gProfile.firmwareVersion);
    if (graphs.videoGraphShown) {
        ApplyDependentControls(graphs);
        VideoRefresh();
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    }
    ApplyParameterSet();
    ShowStatusText();
}

} // namespace

int ConnectSensorPort(std::uint16_t port, std::uint16_t baudIndex) {
    tk::SetCtrlInt(gShell.mainPanel, MAINPANEL_PortNumber, port);
    const int result = OpenSensorPort(port, baudIndex);
    ApplySensorControls();
    return result;
}

QCoro::Task<> Delay(double seconds) {
    if (seconds <= 0)
        co_return;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0))));
    co_await qCoro(&timer, &QTimer::timeout);
}

void EndLiveMode() {
    const bool liveModeRuns = gLink.stopRequest == 0;
    gLink.stopRequest = 1;
    if (liveModeRuns)
        if (sensorlink::SensorLink* link = SensorLinkInUse())
            StartOperation(StopLink(link));
}

QCoro::Task<> OtherOperationsEnded() {
    // Operations end on their own once stopped; a short timer looks again until they have.
    constexpr double kLookAgain = 0.005;
    while (OperationsRunning() > 1)
        co_await Delay(kLookAgain);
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
        co_await ReadRamFrame(0);
        co_await PauseFor(kStepPause);
        co_await ReadRamFrame(1);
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
    co_return result;
}
