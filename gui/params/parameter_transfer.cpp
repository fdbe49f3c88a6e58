#include "gui/params/parameter_transfer.h"
#include "gui/window/window.h"

#include "core/memory_target.h"
#include "core/parameter_diff.h"
#include "core/parameter_names.h"
#include "core/slope_units.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/params/parameter_compare.h"
#include "gui/params/parameter_display.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/status.h"
#include "gui/window/video_state.h"
#include "gui/window/window_operations.h"
#include "model/parameter_transfer.h"
#include "model/sensor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

bool CollectParameters(Window& w) {
    params::ParameterSet next = w.sensor.params();
    std::optional<std::uint16_t> threshold;
    for (const FieldBinding& b : ParameterBindings()) {
        switch (b.conversion) {
        case Conversion::Plain:
            params::WriteField(next, b.field, ShownWord(w, b.field));
            break;
        case Conversion::LiveWhenDimmed:
            if (!w.params.shown.powerSliderDimmed)
                params::WriteField(next, b.field, ShownWord(w, b.field));
            break;
        case Conversion::VideoThreshold:
            threshold = ShownWord(w, b.field);
            break;
        case Conversion::Slope: {
            const auto slope = SlopeFromMicrometres(ShownParameter(w, b.field));
            if (!slope) {
                ShowStatusLine(w, Text(Msg::SlopeOutOfRange));
                return false;
            }
            params::WriteField(next, b.field, *slope);
            break;
        }
        }
    }
    // The threshold slider edits the threshold of the mode read with it.
    if (threshold) {
        if (next.para0.videoThdMode == 0)
            next.para1.videoThdFix = *threshold;
        else
            next.para1.videoThdAuto = *threshold;
    }
    w.sensor.setParameters(next);
    params::FillThresholdLine(w.video.videoThresholdLine, w.sensor.profile().videoPointCount,
                              w.sensor.profile().videoFullScale, next.para1.videoThdFix);
    return true;
}

void ForgetPagesFile(Window& w) {
    w.params.pagesFile.clear();
    w.params.pagesFileSource.reset();
}

namespace {

sensorlink::Memory MemoryOf(int target) {
    // Any target but EEPROM becomes RAM, which is why the fetch below handles MEMORY_FILE before
    // it gets here.
    return target == MEMORY_EEPROM ? sensorlink::Memory::Eeprom : sensorlink::Memory::Ram;
}

// The commands that read and write a frame of the memory chosen.
std::uint16_t ReadCommand(int target) {
    return static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_READ_EEPROM : frame::CMD_READ_RAM);
}
std::uint16_t WriteCommand(int target) {
    return static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_WRITE_EEPROM
                                                              : frame::CMD_WRITE_RAM);
}

} // namespace

// Shows the set just read in the controls, with the video graph where the set asks for it.
QCoro::Task<> ShowParameterSetRead(Window& w) {
    const rules::DependentControls graphs = rules::DecideDependentControls(
        rules::Trigger::SetRead, ModesOfSet(w), w.sensor.profile().firmwareVersion);
    if (graphs.videoGraphShown) {
        ApplyDependentControls(w, graphs);
        co_await RefreshVideoProfile(w);
    }
    ApplyParameterSet(w);
}

QCoro::Task<> FetchParameterFrameFromSensor(Window& w, int target, std::uint16_t frame) {
    if (target != MEMORY_FILE) {
        sensorlink::Outcome<sensorlink::DataWords> reply;
        {
            const OnRequestWritten waiting(w, ReadCommand(target), Text(Msg::WaitingForParameterFrame));
            reply = co_await w.sensor.readParameterFrame(MemoryOf(target), frame, w.sensor.params());
        }
        // A reply is taken into the set; without one the set stays as it was.
        if (reply.ok()) {
            w.sensor.editParameters(
                [&](params::ParameterSet& set) { params::UnpackFrame(set, frame, reply.value.data()); });
        }
        SetStatusText(w, reply.ok() ? Text(Msg::ParameterFrameReceived) : Text(Msg::ReplyTimeout));
        if (frame != 1 || !reply.ok()) {
            ShowStatusText(w);
            co_return;
        }
    }
    co_await ShowParameterSetRead(w);
    if (target != MEMORY_FILE)
        ShowStatusText(w);
}

namespace {

// Whether a port is open; without one the StatusLine says that no answer came.
bool LineOrTimeout(Window& w) {
    if (w.sensor.lineOpen())
        return true;
    SetStatusText(w, Text(Msg::ReplyTimeout));
    ShowStatusText(w);
    return false;
}

} // namespace

QCoro::Task<> ReadBothFramesFromSensor(Window& w, int target, double pauseSeconds) {
    if (!LineOrTimeout(w))
        co_return;
    const OnRequestWritten waiting(w, ReadCommand(target), Text(Msg::WaitingForParameterFrame));
    // Each frame's outcome as it comes; a frame 1 that came is shown with the set read, its text after it.
    const model::ParameterRead read = co_await w.sensor.readParameters(
        MemoryOf(target), w.sensor.params(), w.sensor.scaledPause(pauseSeconds),
        [&w](std::uint16_t frame, sensorlink::Status status) {
            const bool came = status == sensorlink::Status::Ok;
            SetStatusText(w, came ? Text(Msg::ParameterFrameReceived) : Text(Msg::ReplyTimeout));
            if (frame == 0 || !came)
                ShowStatusText(w);
        });
    // A frame that did not come leaves its part of the set as it was.
    w.sensor.setParameters(read.set);
    ForgetPagesFile(w);
    if (read.frame1 == sensorlink::Status::Ok) {
        co_await ShowParameterSetRead(w);
        ShowStatusText(w);
    }
}

namespace {

// The fields in which `held` differs from `sent`, as the pages name them.
std::string FieldsHeldOtherwise(const params::ParameterSet& sent, const params::ParameterSet& held) {
    std::string names;
    for (const params::FieldDifference& d : params::DiffParameterSets(sent, held))
        names += (names.empty() ? "" : ", ") + params::ShownFieldName(d.key);
    return names;
}

// Both frames read back from the memory just written and compared word for word with what was sent: the
// StatusLine says that the sensor holds it, or, in red, which fields it holds otherwise (a value it changed
// or refused) or that the read-back was not answered.
QCoro::Task<> CheckWhatTheSensorHolds(Window& w, int target, params::ParameterSet sent, double pauseSeconds) {
    co_await PauseFor(w, pauseSeconds);
    const model::Verification check =
        co_await w.sensor.verifyParameters(MemoryOf(target), sent, w.sensor.scaledPause(pauseSeconds));
    if (!check.readBack.ok())
        ShowStatusWarning(w, Text(Msg::ReadBackNotAnswered));
    else if (check.mismatches.empty())
        ShowStatusLine(w, Text(Msg::ReadBackHoldsWhatWasSent));
    else
        ShowStatusWarning(w, Text(Msg::ReadBackHoldsOtherValues) +
                                 FieldsHeldOtherwise(sent, check.readBack.set));
}

} // namespace

QCoro::Task<> WriteBothFramesToSensor(Window& w, int target, double pauseSeconds) {
    co_await WriteBothFramesToSensor(w, target, w.sensor.params(), pauseSeconds);
}

QCoro::Task<> WriteBothFramesToSensor(Window& w, int target, params::ParameterSet sent, double pauseSeconds) {
    if (!LineOrTimeout(w))
        co_return;
    model::ParameterWrite written;
    {
        const OnRequestWritten transmitting(w.sensor, WriteCommand(target), [&w](std::uint16_t frame) {
            ShowStatusLine(w, frame == 0 ? Text(Msg::TransmitFrame0) : Text(Msg::TransmitFrame1));
        });
        written = co_await w.sensor.writeParameters(
            MemoryOf(target), sent, w.sensor.scaledPause(pauseSeconds),
            [&w](std::uint16_t, sensorlink::Status status) {
                SetStatusText(w, status == sensorlink::Status::Ok ? Text(Msg::TransmissionOk)
                                                                  : Text(Msg::ReplyTimeout));
                ShowStatusText(w);
            });
    }
    // What the sensor took is read back once it answered both frames.
    if (written.ok())
        co_await CheckWhatTheSensorHolds(w, target, sent, pauseSeconds);
}

QCoro::Task<std::optional<params::ParameterSet>> ReadEepromForCompare(Window& w, double pauseSeconds) {
    if (!LineOrTimeout(w))
        co_return std::nullopt;
    const OnRequestWritten waiting(w, frame::CMD_READ_EEPROM, Text(Msg::WaitingForParameterFrame));
    const model::ParameterRead read = co_await w.sensor.readParameters(
        sensorlink::Memory::Eeprom, w.sensor.params(), w.sensor.scaledPause(pauseSeconds),
        [&w](std::uint16_t, sensorlink::Status status) {
            if (status == sensorlink::Status::Ok)
                ShowStatusLine(w, Text(Msg::ParameterFrameReceived));
        });
    if (!read.ok()) {
        ShowStatusWarning(w, Text(Msg::CompareReadNotAnswered));
        co_return std::nullopt;
    }
    co_return read.set;
}
