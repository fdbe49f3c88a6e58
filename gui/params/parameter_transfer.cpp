#include "gui/params/parameter_transfer.h"

#include "core/memory_target.h"
#include "core/slope_units.h"
#include "core/status_texts.h"
#include "gui/display/video_mode.h"
#include "gui/display/video_state.h"
#include "gui/params/dependent_controls.h"
#include "gui/params/param_state.h"
#include "gui/params/parameter_bindings.h"
#include "gui/params/parameter_display.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/shell/window_operations.h"
#include "gui/toolkit/toolkit.h"
#include "link/link_state.h"
#include "link/sensor_link.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <optional>

bool CollectParameters() {
    params::ParameterSet next = gParams.set;
    std::optional<std::uint16_t> threshold;
    for (const FieldBinding& b : ParameterBindings()) {
        const int panel = PanelHandle(b.panel);
        switch (b.conversion) {
        case Conversion::Plain:
            params::WriteField(next, b.field, tk::GetCtrlU16(panel, b.control));
            break;
        case Conversion::LiveWhenDimmed:
            if (!tk::IsCtrlDimmed(panel, b.control))
                params::WriteField(next, b.field, tk::GetCtrlU16(panel, b.control));
            break;
        case Conversion::VideoThreshold:
            threshold = tk::GetCtrlU16(panel, b.control);
            break;
        case Conversion::Slope: {
            const auto slope = SlopeFromMicrometres(tk::GetCtrlDouble(panel, b.control));
            if (!slope) {
                ShowStatusLine(Text(Msg::SlopeOutOfRange));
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
    gParams.set = next;
    params::FillThresholdLine(gVideo.videoThresholdLine, gProfile.videoPointCount, gProfile.videoFullScale,
                              next.para1.videoThdFix);
    return true;
}

namespace {

sensorlink::Memory MemoryOf(int target) {
    return target == MEMORY_EEPROM ? sensorlink::Memory::Eeprom : sensorlink::Memory::Ram;
}

} // namespace

// Shows the set just read in the controls, with the video graph where the set asks for it.
QCoro::Task<> ShowParameterSetRead() {
    const rules::DependentControls graphs =
        rules::DecideDependentControls(rules::Trigger::SetRead, ModesOfSet(), gProfile.firmwareVersion);
    if (graphs.videoGraphShown) {
        ApplyDependentControls(graphs);
        co_await RefreshVideoProfile();
    }
    ApplyParameterSet();
}

QCoro::Task<> FetchParameterFrameFromSensor(int target, std::uint16_t frame) {
    if (target != MEMORY_FILE) {
        sensorlink::SensorLink* link = SensorLinkInUse();
        sensorlink::Outcome<sensorlink::DataWords> reply{sensorlink::Status::PortLost, {}};
        if (link) {
            const auto command = static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_READ_EEPROM
                                                                                    : frame::CMD_READ_RAM);
            const OnRequestWritten waiting(link, command, Text(Msg::WaitingForParameterFrame));
            reply = co_await link->readParameterFrame(MemoryOf(target), frame, gParams.set);
        }
        // A reply is taken into the set; without one the set stays as it was.
        if (reply.ok())
            params::UnpackFrame(gParams.set, frame, reply.value.data());
        SetStatusText(reply.ok() ? Text(Msg::ParameterFrameReceived) : Text(Msg::ReplyTimeout));
        if (frame != 1 || !reply.ok()) {
            ShowStatusText();
            co_return;
        }
    }
    co_await ShowParameterSetRead();
    if (target != MEMORY_FILE)
        ShowStatusText();
}

QCoro::Task<> SendParameterFrameToSensor(int target, std::uint16_t frame) {
    sensorlink::SensorLink* link = SensorLinkInUse();
    bool sent = false;
    if (link) {
        const auto command = static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_WRITE_EEPROM
                                                                                : frame::CMD_WRITE_RAM);
        const OnRequestWritten transmitting(
            link, command, frame == 0 ? Text(Msg::TransmitFrame0) : Text(Msg::TransmitFrame1));
        sent = (co_await link->writeParameterFrame(MemoryOf(target), frame, gParams.set)).ok();
    }
    SetStatusText(sent ? Text(Msg::TransmissionOk) : Text(Msg::ReplyTimeout));
    ShowStatusText();
}
