/*
 * Walks a newly connected sensor through its checks as one coroutine: a step awaits its reply,
 * stores what came, reports its end, then either returns early with a verdict or goes on after a
 * pause. Later steps rest on earlier ones: the series must be supported before the hardware words
 * are asked for, and the firmware in range before the parameter frames are read. A lost port or a
 * stop outranks a step's own verdict.
 */
#include "model/identification.h"

#include "link/sensor_link.h"

#include "model/sleep.h"

#include <algorithm>

namespace model {

using sensorlink::Status;

namespace {

// The outcome of a step that did not go through for a reason that is not the sensor's answer.
std::optional<Verdict> LinkEnd(Status status) {
    if (status == Status::PortLost)
        return Verdict::PortLost;
    if (status == Status::Stopped)
        return Verdict::Stopped;
    // Ok lands here as well as TimedOut and WrongReply, so an empty result is no sign of success:
    // callers still test the step itself.
    return std::nullopt;
}

} // namespace

bool IsRefusal(Verdict verdict) {
    return verdict == Verdict::OtherSeries || verdict == Verdict::FirmwareTooOld ||
           verdict == Verdict::FirmwareTooNew;
}

// `current` and `options` are taken by value and so live as long as the coroutine; `link` is a
// reference and must outlive the task.
QCoro::Task<Identification> Identify(sensorlink::SensorLink& link, params::ParameterSet current,
                                     IdentifyOptions options) {
    Identification out;
    out.ram = current;
    const auto stage = [&options](IdentifyStage s) {
        if (options.onStage)
            options.onStage(s);
    };
    const auto end = [&out](Verdict verdict, Status status) {
        out.verdict = verdict;
        out.status = status;
    };
    // Runs before end(), so `out` still shows the initial NoAnswer and Ok: a listener judges the
    // step by the status passed to it.
    const auto stepEnd = [&options, &out](IdentifyStage s, Status status) {
        if (options.onStepEnd)
            options.onStepEnd(s, status, out);
    };

    stage(IdentifyStage::DummyFrame);
    const auto dummy = co_await link.sendDummyFrame();
    stepEnd(IdentifyStage::DummyFrame, dummy.status);
    if (!dummy.ok()) {
        // Any other failure also gets the verdict PortLost, while `status` keeps the real cause.
        end(LinkEnd(dummy.status).value_or(Verdict::PortLost), dummy.status);
        co_return out;
    }
    co_await PauseFor(options.stepPause);

    stage(IdentifyStage::Echo);
    const auto echo = co_await link.echoCheck(current);
    out.echo = echo.value;
    stepEnd(IdentifyStage::Echo, echo.status);
    if (!echo.ok()) {
        const Verdict v = echo.status == Status::TimedOut ? Verdict::NoAnswer : Verdict::EchoWithoutSync;
        end(LinkEnd(echo.status).value_or(v), echo.status);
        co_return out;
    }
    co_await PauseFor(options.stepPause);

    stage(IdentifyStage::FirmwareText);
    const auto firmware = co_await link.readFirmwareText();
    out.firmwareText = firmware.value.text;
    out.firmwareBytes = firmware.value.bytesWaiting;
    out.kind = ClassifyFirmwareText(out.firmwareText);
    stepEnd(IdentifyStage::FirmwareText, firmware.status);
    if (auto v = LinkEnd(firmware.status)) {
        end(*v, firmware.status);
        co_return out;
    }
    // The byte count decides, not the status: a read that timed out with enough bytes goes on.
    if (firmware.value.bytesWaiting < sensorlink::SensorLink::kFirmwareTextBytes) {
        end(Verdict::FirmwareNotRead, firmware.status);
        co_return out;
    }
    if (out.kind != SensorKind::Supported) {
        // The exchange itself worked, so the status is Ok although the verdict refuses the sensor.
        end(Verdict::OtherSeries, Status::Ok);
        co_return out;
    }
    co_await PauseFor(options.stepPause);

    stage(IdentifyStage::HardwareInfo);
    const auto hardware = co_await link.readHardwareInfo();
    // A generic reply that is no valid hardware answer still brought its words.
    const auto& words = hardware.value.words;
    if (hardware.ok() || std::any_of(words.begin(), words.end(), [](std::uint16_t w) { return w != 0; }))
        out.hardware = hardware.value;
    // A valid reply names the model's profile, which the step's end already sees.
    if (hardware.ok())
        out.profile = profiles::SelectProfile(hardware.value, options.lengthResolutionCode);
    stepEnd(IdentifyStage::HardwareInfo, hardware.status);
    if (auto v = LinkEnd(hardware.status)) {
        end(*v, hardware.status);
        co_return out;
    }
    if (!hardware.ok()) {
        end(Verdict::HardwareNotRead, hardware.status);
        co_return out;
    }
    switch (SupportOfFirmware(hardware.value.firmwareVersion)) {
    case FirmwareSupport::TooOld:
        end(Verdict::FirmwareTooOld, Status::Ok);
        co_return out;
    case FirmwareSupport::TooNew:
        end(Verdict::FirmwareTooNew, Status::Ok);
        co_return out;
    case FirmwareSupport::Supported:
        break;
    }

    // Frame 1's read carries frame 1 of the set as it stands after frame 0.
    for (const std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{1}}) {
        co_await PauseFor(options.stepPause);
        stage(frame == 0 ? IdentifyStage::ParameterFrame0 : IdentifyStage::ParameterFrame1);
        const auto read = co_await link.readParameterFrame(sensorlink::Memory::Ram, frame, out.ram);
        (frame == 0 ? out.frame0 : out.frame1) = read.status;
        // A failed read does not end the loop: if frame 0 times out, frame 1 is still requested,
        // with the values given by the caller.
        if (read.ok())
            params::UnpackFrame(out.ram, frame, read.value.data());
        stepEnd(frame == 0 ? IdentifyStage::ParameterFrame0 : IdentifyStage::ParameterFrame1, read.status);
        if (auto v = LinkEnd(read.status)) {
            end(*v, read.status);
            co_return out;
        }
    }
    // Reached even when a frame timed out: the verdict is then Identified, but parametersRead() is
    // false.
    end(Verdict::Identified, Status::Ok);
    co_return out;
}

} // namespace model
