// Identifying the sensor on a link as the window decides it when it connects: dummy frame, echo check,
// firmware text and its series, hardware information with the model's profile and the firmware's range,
// then both parameter frames from RAM. Each step is reported as it starts, so that a window can show its
// texts; the outcome is typed, the texts are the caller's.
#pragma once
#include "core/firmware_text.h"
#include "core/link_outcome.h"
#include "core/parameter_set.h"
#include "core/profile_table.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sensorlink {
class SensorLink;
}

namespace model {

enum class IdentifyStage { DummyFrame, Echo, FirmwareText, HardwareInfo, ParameterFrame0, ParameterFrame1 };

// How the identification ended. Identified is the only outcome with which the window works with the sensor.
enum class Verdict {
    Identified,      // a sensor of the series, firmware in range; the frames read from RAM are in `ram`
    NoAnswer,        // the echo check timed out
    EchoWithoutSync, // an answer without the sync word (or no echo at all)
    FirmwareNotRead, // fewer than 72 bytes of firmware text
    OtherSeries,     // the firmware text names another sensor: `kind` says which
    HardwareNotRead, // no valid hardware-information reply
    FirmwareTooOld,  // the firmware version is below the range the tool works with
    FirmwareTooNew,  // above it
    PortLost,        // the port went away (or was not open)
    Stopped,         // stop() ended it
};

// Whether the tool refuses the sensor (it answers, but the tool does not work with it).
bool IsRefusal(Verdict verdict);

struct Identification {
    Verdict verdict = Verdict::NoAnswer;
    // The status of the step that ended the identification (Ok when it went through).
    sensorlink::Status status = sensorlink::Status::Ok;
    sensorlink::EchoWords echo;
    std::string firmwareText;
    int firmwareBytes = 0;
    SensorKind kind = SensorKind::Unknown;
    // The hardware words when a generic reply came, even an invalid one.
    std::optional<profiles::HardwareInfo> hardware;
    // The model's profile, for a valid hardware reply (also one whose firmware is refused).
    std::optional<profiles::Profile> profile;
    // The parameter set with what the two RAM reads brought: a frame that did not come keeps the value it
    // had in the set given. Each frame's own status is kept.
    params::ParameterSet ram;
    sensorlink::Status frame0 = sensorlink::Status::Ok;
    sensorlink::Status frame1 = sensorlink::Status::Ok;

    bool identified() const { return verdict == Verdict::Identified; }
    // Both RAM frames came.
    bool parametersRead() const {
        return identified() && frame0 == sensorlink::Status::Ok && frame1 == sensorlink::Status::Ok;
    }
};

struct IdentifyOptions {
    // The pause the sensor needs between the steps.
    std::chrono::milliseconds stepPause{50};
    // The length-resolution code in force before this sensor's profile (profiles that set none keep it).
    std::uint16_t lengthResolutionCode = 0;
    // Called as each step starts.
    std::function<void(IdentifyStage)> onStage;
    // Called as each step has ended (before the pause to the next), with its status and what the
    // identification holds so far: where a window shows each step's outcome.
    std::function<void(IdentifyStage, sensorlink::Status, const Identification&)> onStepEnd;
};

// Runs the identification on an open link; `current` is the parameter set the requests carry.
QCoro::Task<Identification> Identify(sensorlink::SensorLink& link, params::ParameterSet current,
                                     IdentifyOptions options = {});

} // namespace model
