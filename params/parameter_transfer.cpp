/*
 * Converts slopes, gathers the controls into gParams.set and exchanges that set with the sensor
 * one frame at a time. Both directions go through gLink.frameWords: a write packs the frame there
 * before its transaction, a read unpacks it only after a matching reply. WriteParameterFrame sends
 * the set as it stands, so edits in the controls reach the sensor only if CollectParameters ran
 * before. For a full read, frame 0 has to come before frame 1, because only frame 1 refreshes the
 * display.
 */
#include "parameter_transfer.h"

#include "app/shell_state.h"
#include "app/status.h"
#include "app/toolkit.h"
#include "display/video_mode.h"
#include "display/video_state.h"
#include "link/link_state.h"
#include "link/transaction.h"
#include "params/param_state.h"
#include "params/parameter_bindings.h"
#include "params/parameter_display.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<std::uint32_t> SlopeFromMicrometres(double micrometresPerPixel) {
    // 12.5 gives 12800, and 0.0015 gives 1.536, cut to 1. The range is tested before the cast,
    // because casting a double that does not fit the integer type is undefined.
    const double scaled = std::trunc(micrometresPerPixel * 1024.0);
    if (!std::isfinite(scaled) || scaled < 0.0 ||
        scaled > static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(scaled);
}

double SlopeToMicrometres(std::uint32_t slope) {
    return slope / 1024.0;
}

std::optional<std::uint32_t> SlopeFromField(double fieldValue, std::uint32_t shown) {
    // Exact comparison works because ApplyParameterSet fills the field with this same conversion
    // of the remembered slope.
    if (fieldValue == SlopeToMicrometres(shown))
        return shown;
    return SlopeFromMicrometres(fieldValue);
}

bool CollectParameters() {
    // All edits go into a copy, so a bad slope halfway through the bindings leaves gParams.set
    // untouched.
    params::ParameterSet next = gParams.set;
    std::optional<std::uint16_t> threshold;
    for (const FieldBinding& b : ParameterBindings()) {
        const int panel = PanelHandle(b.panel);
        switch (b.conversion) {
        case Conversion::Plain:
            params::WriteField(next, b.field, tk::GetCtrlU16(panel, b.control));
            break;
        case Conversion::LiveWhenDimmed:
            // A dimmed control may show something other than the set's value, so the field keeps
            // what the copy already holds.
            if (!tk::IsCtrlDimmed(panel, b.control))
                params::WriteField(next, b.field, tk::GetCtrlU16(panel, b.control));
            break;
        case Conversion::VideoThreshold:
            // Held back until the loop is over, because the threshold mode that decides its field
            // may be read after it.
            threshold = tk::GetCtrlU16(panel, b.control);
            break;
        case Conversion::Slope: {
            const auto slope = SlopeFromField(tk::GetCtrlDouble(panel, b.control), gParams.*b.shownSlope);
            if (!slope) {
                ShowStatusLine("Slope out of range: parameters not taken!");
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

void ReadParameterFrame(int target, std::uint16_t frame) {
    bool received = false;
    // With FILE there is nothing to fetch: the set is already in memory and goes straight to the
    // display part.
    if (target != MEMORY_FILE) {
        const auto command = static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_READ_EEPROM
                                                                                : frame::CMD_READ_RAM);
        LoadFrameWords(frame);
        // Run and record replies do not end this wait: only a generic reply is a parameter frame.
        const int result = RunTransaction({.command = command,
                                           .argument = frame,
                                           .awaited = frame::REPLY_GENERIC,
                                           .writtenText = "Waiting for parameter-frame ..."});
        // A frame shifted by stray bytes, or the answer to another command, is not the parameter frame.
        if (result == 1 && frame::IsReplyTo(gLink.replyFrame, command)) {
            StoreFrameWords(frame);
            SetStatusText("Parameter-frame received! - Line Ok!");
            received = true;
        } else {
            SetStatusText("Timeout-RS-232...");
        }
        // Frame 0 stops here because the display needs both frames; a failed frame 1 stops here
        // too, and the controls stay as they were.
        if (frame != 1 || !received) {
            ShowStatusText();
            return;
        }
    }
    if (gParams.set.para0.videoThdMode == 1) {
        tk::SetCtrlVisible(gShell.mainPanel, MAINPANEL_GRAPHVideo, true);
        tk::SetCtrlVisible(gShell.mainPanel, MAINPANEL_GRAPHRaw, false);
        tk::SetCtrlVisible(gShell.mainPanel, MAINPANEL_GRAPHData, false);
        // Comes before ApplyParameterSet, which plots sensorThresholdCurve in this mode.
        VideoRefresh();
        std::copy(std::begin(gVideo.sensorThresholdCurve), std::end(gVideo.sensorThresholdCurve),
                  std::begin(gVideo.thresholdPreview));
    }
    ApplyParameterSet();
    if (target != MEMORY_FILE)
        ShowStatusText();
}

void WriteParameterFrame(int target, std::uint16_t frame) {
    const auto command =
        static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_WRITE_EEPROM : frame::CMD_WRITE_RAM);
    LoadFrameWords(frame);
    const int result = RunTransaction(
        {.command = command,
         .argument = frame,
         .awaited = frame::REPLY_GENERIC,
         .flushOutput = false,
         .writtenText = frame == 0 ? "Transmit para0 - Line Ok!" : "Transmit para1 - Line Ok!"});
    // The caller gets no result; the outcome appears only in the status text, where anything but 1
    // counts as a time-out.
    SetStatusText(result == 1 ? "Transmission successful - Line Ok!" : "Timeout-RS-232...");
    ShowStatusText();
}
