#include "gui/shell/sensor_connection.h"
#include "gui/window/window.h"

#include "core/firmware_text.h"
#include "core/firmware_versions.h"
#include "core/open_result.h"
#include "core/port_address.h"
#include "core/port_texts.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/params/parameter_display.h"
#include "gui/params/parameter_transfer.h"
#include "gui/profiles/hardware_info.h"
#include "gui/shell/connection_panel.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/shell_state.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"
#include "model/identification.h"
#include "model/sleep.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

using sensorlink::Status;

// The text of an open's result: a server's failure in its own words.
std::string OpenResultShown(const portcheck::OpenFailure& failure, int result) {
    if (result < 0 && ParsePortAddress(failure.device).kind != PortKind::Serial && !failure.reason.empty())
        return failure.reason;
    return OpenResultText(result);
}

} // namespace

void WatchForPortLoss(Window& w) {
    QObject::connect(&w.sensor, &model::Sensor::lineLost, &w.sensor, [&w](const QString& reason) {
        // The sensor has ended its live modes. A network server's loss has words of our own (closed, reset,
        // no answer); a serial device's does not.
        const bool server = w.sensor.onNetwork() && !reason.isEmpty();
        ShowLinkNotice(w, Notice::TextBoth,
                       server ? reason.toStdString() : std::string(OpenResultText(serial::ERR_IO)));
        OnSensorLineLost(w);
    });
}

QCoro::Task<int> ConnectSensorPort(Window& w, std::uint16_t port, std::uint16_t baudIndex) {
    tk::SetCtrlInt(MainForm(w).portNumberDisplay, port);
    w.shell.lossAction.reset();
    const int result = co_await w.sensor.openPort(port, BaudRateForIndex(baudIndex));
    ShowLinkNotice(w, Notice::TextBoth, OpenResultShown(w.sensor.lastOpenFailure(), result));
    ApplySensorControls(w);
    co_return result;
}

void EndLiveMode(Window& w) {
    const bool liveModeRuns = !w.sensor.liveModeStopped();
    w.sensor.stopLiveMode();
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
    const sensorlink::Outcome<> sent = co_await w.sensor.sendDummyFrame();
    SetStatusText(w, sent.ok() ? Text(Msg::DummyByteWritten) : Text(Msg::DummyByteNotWritten));
    ShowStatusText(w);
}

namespace {

// The outcome of an identification that ended at the echo check: the hint line says what to check when
// nothing came back.
int EchoFailed(Window& w, int result) {
    ShowConnectDialogAfterFailedEcho(w);
    if (result < 0)
        ShowHint(w, Text(Msg::NoAnswerHint));
    SetSensorControlsDimmed(w, 1);
    ShowStatusTextBoth(w);
    return result;
}

// Each step's outcome as the model's identification ends it, on the StatusLine and in the window's state.
struct IdentificationShown {
    Window& w;
    bool dimmedBefore = false;
    model::IdentifyStage reached = model::IdentifyStage::DummyFrame;
    int echoResult = -1;     // 1 with the sync word, 0 for another reply, -1 without one
    int hardwareResult = -1; // TakeHardwareInfo's, once the step ended

    void stepEnded(model::IdentifyStage stage, Status status, const model::Identification& id) {
        reached = stage;
        switch (stage) {
        case model::IdentifyStage::DummyFrame:
            SetStatusText(w, status == Status::Ok ? Text(Msg::DummyByteWritten)
                                                  : Text(Msg::DummyByteNotWritten));
            ShowStatusText(w);
            break;
        case model::IdentifyStage::Echo:
            echoResult = status == Status::Ok ? 1 : status == Status::WrongReply ? 0 : -1;
            if (echoResult == 1)
                SetStatusText(w, Text(Msg::EchoOk));
            else if (echoResult == 0) {
                // Without words the reply was a run or record reply, not an echo: the text stays.
                if (id.echo.word0 != 0 || id.echo.word1 != 0)
                    SetStatusText(w, Text(Msg::EchoNotSync));
            } else {
                SetStatusText(w, Text(Msg::ReplyTimeout));
            }
            ShowStatusTextBoth(w);
            break;
        case model::IdentifyStage::FirmwareText:
            SetStatusText(w, w.sensor.firmwareInfo());
            if (id.firmwareBytes >= sensorlink::kFirmwareTextBytes && id.kind == SensorKind::Supported)
                SetSensorControlsDimmed(w, 0);
            break;
        case model::IdentifyStage::HardwareInfo:
            hardwareResult = TakeHardwareInfo(w, status, id.hardware.value_or(profiles::HardwareInfo{}));
            break;
        case model::IdentifyStage::ParameterFrame0:
        case model::IdentifyStage::ParameterFrame1: {
            // The sensor took a frame that came into its set; without one the set stays as it was.
            const bool came = status == Status::Ok;
            if (came)
                ForgetPagesFile(w);
            SetStatusText(w, came ? Text(Msg::ParameterFrameReceived) : Text(Msg::ReplyTimeout));
            if (stage == model::IdentifyStage::ParameterFrame0 || !came)
                ShowStatusText(w);
            break;
        }
        }
    }
};

} // namespace

QCoro::Task<int> IdentifySensor(Window& w) {
    // Nothing that talks to the sensor starts between the steps; a sensor whose firmware text did not come
    // gets its controls back as they were.
    IdentificationShown shown{w};
    shown.dimmedBefore = w.shell.sensorControlsDimmed;
    SetSensorControlsDimmed(w, 1);
    if (!w.sensor.lineOpen()) {
        // What the sensor measured before is not this sensor's (identify() forgets it itself).
        w.sensor.forgetMeasurement();
        shown.stepEnded(model::IdentifyStage::DummyFrame, Status::PortLost, {});
        co_await PauseFor(w, model::kIdentifyStepPause);
        shown.stepEnded(model::IdentifyStage::Echo, Status::PortLost, {});
        co_return EchoFailed(w, -1);
    }
    const OnRequestWritten waitingForFirmware(w.sensor, frame::CMD_FIRMWARE_INFO, [&w](std::uint16_t) {
        SetStatusText(w, Text(Msg::WaitingForFirmware));
        ShowStatusTextBoth(w);
    });
    const OnRequestWritten waitingForFrame(w, frame::CMD_READ_RAM, Text(Msg::WaitingForParameterFrame));
    model::IdentifyOptions options;
    options.onStepEnd = [&shown](model::IdentifyStage stage, Status status, const model::Identification& id) {
        shown.stepEnded(stage, status, id);
    };
    const model::Identification id = co_await w.sensor.identify(options);

    if (shown.reached <= model::IdentifyStage::Echo && shown.echoResult != 1)
        co_return EchoFailed(w, shown.echoResult);
    if (shown.reached == model::IdentifyStage::FirmwareText &&
        (id.firmwareBytes < sensorlink::kFirmwareTextBytes || id.verdict == model::Verdict::PortLost ||
         id.verdict == model::Verdict::Stopped)) {
        SetSensorControlsDimmed(w, shown.dimmedBefore ? 1 : 0);
        SetStatusText(w, Text(Msg::FirmwareNotRead));
        ShowStatusTextBoth(w);
        co_return shown.echoResult;
    }
    if (id.verdict == model::Verdict::OtherSeries) {
        SetSensorControlsDimmed(w, 1);
        if (id.kind == SensorKind::OtherMx)
            co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::MxHardwarePopup));
        else if (id.kind == SensorKind::OtherPy)
            co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::PyHardwarePopup));
        ShowStatusTextBoth(w);
        co_return shown.echoResult;
    }
    if (shown.hardwareResult == 0) {
        SetStatusText(w, Text(Msg::HardwareNotRead));
    } else if (id.verdict == model::Verdict::FirmwareTooOld) {
        co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::OlderFirmwarePopup));
        SetStatusText(w, Text(Msg::UseOlderVersion));
        SetSensorControlsDimmed(w, 1);
    } else if (id.verdict == model::Verdict::FirmwareTooNew) {
        co_await w.popups.message(Text(Msg::AttentionTitle), Text(Msg::NewerFirmwarePopup));
        SetStatusText(w, Text(Msg::UseNewerVersion));
        SetSensorControlsDimmed(w, 1);
    } else {
        // Both frames read (or as far as they came): the set is shown once frame 1 came.
        if (id.frame1 == Status::Ok && shown.reached == model::IdentifyStage::ParameterFrame1) {
            co_await ShowParameterSetRead(w);
            ShowStatusText(w);
        }
        SetStatusText(w, w.sensor.firmwareInfo());
        co_await RefreshVideoProfile(w);
    }
    ShowStatusTextBoth(w);
    co_return shown.hardwareResult;
}
