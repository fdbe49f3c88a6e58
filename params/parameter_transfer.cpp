#include "parameter_transfer.h"

#include "app/shell_state.h"
#include "app/status.h"
#include "app/toolkit.h"
#include "display/video_mode.h"
#include "display/video_state.h"
#include "link/link_state.h"
#include "link/transaction.h"
#include "params/param_state.h"
#include "params/parameter_display.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<std::uint32_t> SlopeFromMicrometres(double micrometresPerPixel) {
    const double scaled = std::trunc(micrometresPerPixel * 1024.0);
    if (!std::isfinite(scaled) || scaled < 0.0 ||
        scaled > static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(scaled);
}

bool CollectParameters() {
    const auto slope = SlopeFromMicrometres(tk::GetCtrlDouble(gShell.calibPanel, CALPANEL_Slope));
    const auto widthSlope = SlopeFromMicrometres(tk::GetCtrlDouble(gShell.calibPanel, CALPANEL_WidthSlope));
    if (!slope || !widthSlope) {
        ShowStatusLine("Slope out of range: parameters not taken!");
        return false;
    }
    auto& p0 = gParams.set.para0;
    auto& p1 = gParams.set.para1;
    const int main = gShell.mainPanel;
    const int pp1 = gShell.paraPanel1;
    const int pp2 = gShell.paraPanel2;
    p0.evalBegin = tk::GetCtrlU16(main, MAINPANEL_NEDITEdgeLeft);
    p0.evalEnd = tk::GetCtrlU16(main, MAINPANEL_NEDITEdgeRight);
    p0.analogOutMode = tk::GetCtrlU16(pp1, PARAPANEL1_DROPanaMode);
    p1.analogZoomMode = tk::GetCtrlU16(pp1, PARAPANEL1_DROPzoomMode);
    p0.polarity = tk::GetCtrlU16(pp1, PARAPANEL1_DROPpolarity);
    p0.evalMode = tk::GetCtrlU16(pp1, PARAPANEL1_DROPevalmode);
    p0.upperTolerance = tk::GetCtrlU16(pp1, PARAPANEL1_NEDITToleranceUP);
    p0.lowerTolerance = tk::GetCtrlU16(pp1, PARAPANEL1_NEDITToleranceLO);
    p1.toleranceMode = tk::GetCtrlU16(pp1, PARAPANEL1_DROPtolerancemode);
    p0.average = tk::GetCtrlU16(pp1, PARAPANEL1_DROPaverage);
    p1.intTriggerMode = tk::GetCtrlU16(pp1, PARAPANEL1_DROPintrgMode);
    p1.triggerPixel = tk::GetCtrlU16(pp1, PARAPANEL1_NUMtrgPix);
    p0.power = tk::GetCtrlU16(pp2, PARAPANEL2_SLIDEpower);
    p0.powerMode = tk::GetCtrlU16(pp2, PARAPANEL2_DROP_PowerMode);
    p1.integrationTime = tk::GetCtrlU16(pp2, PARAPANEL2_SLIDEIntegraionTime);
    p0.videoThdMode = tk::GetCtrlU16(pp2, PARAPANEL2_DROPvthdmode);
    p0.teachValue = tk::GetCtrlU16(pp2, PARAPANEL2_NEDITTeach);
    p0.hardwareMode = tk::GetCtrlU16(pp2, PARAPANEL2_DROPhardware);
    p1.filterType = tk::GetCtrlU16(pp2, PARAPANEL2_DROP_FilterType);
    p0.extInputMode = tk::GetCtrlU16(pp2, PARAPANEL2_DROPtrigmode);
    p0.ccdOperationMode = tk::GetCtrlU16(gShell.calibPanel, CALPANEL_BINSWopmode);
    p1.rs232Mode = tk::GetCtrlU16(gShell.recorderPanel, RECPANEL_DROPrs232mode);
    const std::uint16_t threshold = tk::GetCtrlU16(pp2, PARAPANEL2_SLIDEVideoThreshold);
    if (p0.videoThdMode == 0)
        p1.videoThdFix = threshold;
    else
        p1.videoThdAuto = threshold;
    p1.umSlope = *slope;
    p1.umSlopeWidth = *widthSlope;
    params::FillThresholdLine(gVideo.videoThresholdLine, gProfile.videoPointCount, gProfile.videoFullScale,
                              p1.videoThdFix);
    return true;
}

void ReadParameterFrame(int target, std::uint16_t frame) {
    bool received = false;
    if (target != MEMORY_FILE) {
        const auto command = static_cast<std::uint16_t>(target == MEMORY_EEPROM ? frame::CMD_READ_EEPROM
                                                                                : frame::CMD_READ_RAM);
        LoadFrameWords(frame);
        // Run and record replies do not end this wait: only a generic reply is a parameter frame.
        const int result = RunTransaction({.command = command,
                                           .argument = frame,
                                           .awaited = frame::REPLY_GENERIC,
                                           .writtenText = "Waiting for parameter-frame ..."});
        if (result == 1) {
            StoreFrameWords(frame);
            SetStatusText("Parameter-frame received! - Line Ok!");
            received = true;
        } else {
            SetStatusText("Timeout-RS-232...");
        }
        if (frame != 1 || !received) {
            ShowStatusText();
            return;
        }
    }
    if (gParams.set.para0.videoThdMode == 1) {
        tk::SetCtrlVisible(gShell.mainPanel, MAINPANEL_GRAPHVideo, true);
        tk::SetCtrlVisible(gShell.mainPanel, MAINPANEL_GRAPHRaw, false);
        tk::SetCtrlVisible(gShell.mainPanel, MAINPANEL_GRAPHData, false);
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
    SetStatusText(result == 1 ? "Transmission successful - Line Ok!" : "Timeout-RS-232...");
    ShowStatusText();
}
