#include "gui/profiles/hardware_info.h"

#include "core/profile_table.h"
#include "core/status_texts.h"
#include "gui/display/video_state.h"
#include "gui/params/control_limits.h"
#include "gui/profiles/profile_state.h"
#include "gui/shell/shell_state.h"
#include "gui/shell/status.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

#include <algorithm>

namespace {

void ApplySetting(int panel, int control, const profiles::ControlSetting& s) {
    if (s.value)
        tk::SetCtrlInt(panel, control, *s.value);
    if (s.dimmed)
        tk::SetCtrlDimmed(panel, control, *s.dimmed);
}

void ApplyProfile(const profiles::Profile& p) {
    const int main = gShell.mainPanel;
    const int pp1 = gShell.paraPanel1;
    const int pp2 = gShell.paraPanel2;
    const int cal = gShell.calibPanel;

    tk::SetAxisRange(main, MAINPANEL_GRAPHVideo, tk::AXIS_X, true, 1.0, p.videoAxisMax);
    tk::SetAxisRange(main, MAINPANEL_GRAPHData, tk::AXIS_X, true, 1.0, 256.0);
    gProfile.maxPixel = p.maxPixel;
    for (int i = 0; i < 256; ++i)
        gVideo.videoPointPositions[i] = static_cast<double>(i) * p.pointStep;

    if (p.infoBox)
        for (int line = 0; line < 4; ++line)
            tk::ReplaceTextBoxLine(cal, CALPANEL_TBOXShowHideCalib, line,
                                   (*p.infoBox)[static_cast<std::size_t>(line)]);
    if (p.objective)
        tk::SetCtrlInt(cal, CALPANEL_ObjectiveType, *p.objective);
    if (p.lengthDigits)
        tk::SetCtrlPrecision(main, MAINPANEL_LengthDisplay, *p.lengthDigits);

    for (std::size_t i = 0; i < p.extInputItems.size(); ++i)
        tk::ReplaceListItem(pp2, PARAPANEL2_DROPtrigmode, static_cast<int>(i), p.extInputItems[i],
                            static_cast<int>(i));
    for (std::size_t i = 0; i < p.rs232Items.size(); ++i)
        tk::ReplaceListItem(gShell.recorderPanel, RECPANEL_DROPrs232mode, static_cast<int>(i),
                            p.rs232Items[i], static_cast<int>(i));
    ApplySetting(pp2, PARAPANEL2_DROPhardware, p.hardwareMode);
    ApplySetting(pp2, PARAPANEL2_DROP_PowerMode, p.powerMode);
    // The exposure minimum is a parameter limit: the controls take it, with the new MaxPixel, from the
    // limits table.
    if (p.integrationTime.minimum)
        gProfile.integrationTimeMinimum = static_cast<std::uint16_t>(*p.integrationTime.minimum);
    ApplyParameterLimits();
    ApplySetting(pp2, PARAPANEL2_SLIDEIntegraionTime, p.integrationTime);
    ApplySetting(pp2, PARAPANEL2_CurveSwitch, p.curveSwitch);
    if (p.toleranceDigits) {
        tk::SetCtrlPrecision(main, MAINPANEL_UpperToleranceMm, *p.toleranceDigits);
        tk::SetCtrlPrecision(main, MAINPANEL_LowerToleranceMm, *p.toleranceDigits);
    }
    if (p.lengthResolutionCode)
        gProfile.lengthResolutionCode = *p.lengthResolutionCode;
    if (p.lamp2Dimmed)
        tk::SetCtrlDimmed(main, MAINPANEL_Output2Lamp, true);
    if (p.internalTriggerDimmed) {
        tk::SetCtrlDimmed(pp1, PARAPANEL1_DROPintrgMode, true);
        tk::SetCtrlDimmed(pp1, PARAPANEL1_NUMtrgPix, true);
        tk::SetCtrlDimmed(main, MAINPANEL_TriggerPixels, true);
    }
    if (p.ccdSwitchDimmed)
        tk::SetCtrlDimmed(cal, CALPANEL_BINSWopmode, true);

    if (p.evalWindowMin)
        gProfile.evalWindowMin = *p.evalWindowMin;
    if (p.evalWindowMax)
        gProfile.evalWindowMax = *p.evalWindowMax;
    gProfile.videoFullScale = p.videoFullScale;
    gProfile.videoPointCount = p.videoPointCount;
    if (p.familyPointStep)
        for (int i = 0; i < p.videoPointCount; ++i)
            gVideo.videoPointPositions[i] = static_cast<double>(i) * p.familyPointStep;
    if (p.sendEnabled)
        tk::SetCtrlDimmed(main, MAINPANEL_BTNSend, false);
}

} // namespace

int TakeHardwareInfo(sensorlink::Status status, const profiles::HardwareInfo& info) {
    if (status != sensorlink::Status::Ok && status != sensorlink::Status::WrongReply) {
        SetStatusText(Text(Msg::ReplyTimeout));
        return 0;
    }
    // A run or record reply brings no words; only a generic one, valid or not, is taken.
    const bool generic =
        std::any_of(info.words.begin(), info.words.end(), [](std::uint16_t w) { return w != 0; });
    if (status != sensorlink::Status::Ok && !generic)
        return 0;
    for (int w = 0; w < 13; ++w)
        gProfile.hardwareWords[w] = info.words[static_cast<std::size_t>(w)];
    gProfile.hardwareFamily = info.family;
    gProfile.maxPixel = info.maxPixel;
    gProfile.rangeWord = info.rangeWord;
    gProfile.firmwareVersion = info.firmwareVersion;
    gProfile.modelCode = info.modelCode;
    gProfile.scaleWord = info.scaleWord;
    if (status != sensorlink::Status::Ok) {
        ApplyParameterLimits(); // the reply's MaxPixel was taken all the same
        return 0;
    }
    ApplyProfile(profiles::SelectProfile(info, gProfile.lengthResolutionCode));
    return 1;
}
