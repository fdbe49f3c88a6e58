/*
 * Validates the ParameterSet, writes it to the controls in one pass over the bindings, and then
 * lays the mode and firmware rules over the result. The order counts, because later blocks replace
 * values and dimming that earlier ones set. The threshold line, the tolerances in millimetres and
 * the evaluation cursors are derived from the same set. Firmware version and sizes come from
 * gProfile and the reported tolerance from gMeasurement, so both must be current before the call.
 */
#include "parameter_display.h"

#include "app/shell_state.h"
#include "app/toolkit.h"
#include "display/measurement_state.h"
#include "display/video_mode.h"
#include "display/video_state.h"
#include "params/param_state.h"
#include "params/parameter_bindings.h"
#include "params/parameter_transfer.h"
#include "profiles/profile_state.h"
#include "ui/panel_ids.h"

void ApplyParameterSet() {
    // Runs before any field is read, so that controls and plots show what validation left in the
    // set.
    ValidateParameterSet();
    auto& p0 = gParams.set.para0;
    auto& p1 = gParams.set.para1;
    const std::uint16_t firmware = gProfile.firmwareVersion;
    const int main = gShell.mainPanel;
    const int pp1 = gShell.paraPanel1;
    const int pp2 = gShell.paraPanel2;

    for (const FieldBinding& b : ParameterBindings()) {
        const int panel = PanelHandle(b.panel);
        const std::uint32_t value = params::ReadField(gParams.set, b.field);
        if (b.conversion == Conversion::Slope) {
            // The slope is remembered bit for bit beside its control, so that CollectParameters
            // can hand back the same value while the field is unedited.
            gParams.*b.shownSlope = value;
            tk::SetCtrlDouble(panel, b.control, SlopeToMicrometres(value));
        } else {
            tk::SetCtrlInt(panel, b.control, static_cast<int>(value));
        }
    }

    // Video threshold.
    if (p0.videoThdMode == 0) {
        // One slider serves two fields, the fixed threshold in mode 0 and the automatic one
        // otherwise; CollectParameters makes the same choice on the way back.
        tk::SetCtrlInt(pp2, PARAPANEL2_SLIDEVideoThreshold, p1.videoThdFix);
        tk::SetCtrlDimmed(pp2, PARAPANEL2_CBTNSaveThreshold, true);
        tk::SetCtrlDimmed(pp2, PARAPANEL2_CurveSwitch, true);
        params::FillThresholdLine(gVideo.videoThresholdLine, gProfile.videoPointCount,
                                  gProfile.videoFullScale, p1.videoThdFix);
        PlotProfile(gVideo.videoProfile, gVideo.videoThresholdLine, gVideo.videoPointPositions,
                    gProfile.videoPointCount);
    } else {
        tk::SetCtrlInt(pp2, PARAPANEL2_SLIDEVideoThreshold, p1.videoThdAuto);
        tk::SetCtrlDimmed(pp2, PARAPANEL2_CBTNSaveThreshold, false);
        if (firmware > 310)
            tk::SetCtrlDimmed(pp2, PARAPANEL2_CurveSwitch, false);
        PlotProfile(gVideo.videoProfile, gVideo.sensorThresholdCurve, gVideo.videoPointPositions,
                    gProfile.videoPointCount);
    }

    tk::SetCtrlDimmed(pp2, PARAPANEL2_SLIDEpower, p0.powerMode == 1 && firmware >= 314);

    if (firmware < 314) {
        // The mode is cleared in the set itself, not only in its control, so the tolerance block
        // further down takes its editable branch.
        p1.toleranceMode = 0;
        tk::SetCtrlInt(pp1, PARAPANEL1_DROPtolerancemode, 0);
        tk::SetCtrlInt(pp2, PARAPANEL2_SLIDEIntegraionTime, 2);
        tk::SetCtrlInt(pp2, PARAPANEL2_DROP_PowerMode, 0);
    }

    const bool triggerOff = p1.intTriggerMode == 0;
    tk::SetCtrlDimmed(pp1, PARAPANEL1_NUMtrgPix, triggerOff);
    tk::SetCtrlDimmed(main, MAINPANEL_TriggerPixels, triggerOff);
    // Has to follow the trigger-mode lines, since for this firmware it overrules what they have
    // just enabled.
    if (firmware < 316) {
        tk::SetCtrlDimmed(pp1, PARAPANEL1_DROPintrgMode, true);
        tk::SetCtrlDimmed(pp1, PARAPANEL1_NUMtrgPix, true);
        tk::SetCtrlDimmed(main, MAINPANEL_TriggerPixels, true);
    }

    const bool hardwareDims = p0.hardwareMode == 1 || p0.hardwareMode == 3;
    tk::SetCtrlDimmed(pp1, PARAPANEL1_NEDITToleranceUP, hardwareDims);
    tk::SetCtrlDimmed(pp1, PARAPANEL1_NEDITToleranceLO, hardwareDims);

    // The tolerance mode has the last word on the two tolerance inputs.
    tk::SetCtrlDimmed(pp1, PARAPANEL1_DROPtolerancemode, false);
    if (p1.toleranceMode > 0) {
        tk::SetCtrlDimmed(pp1, PARAPANEL1_NEDITToleranceUP, true);
        tk::SetCtrlDimmed(pp1, PARAPANEL1_NEDITToleranceLO, true);
        // Only the controls receive the reported tolerance; upperTolerance and lowerTolerance in
        // the set keep their values.
        tk::SetCtrlInt(pp1, PARAPANEL1_NEDITToleranceUP, gMeasurement.reportedTolerance);
        tk::SetCtrlInt(pp1, PARAPANEL1_NEDITToleranceLO, gMeasurement.reportedTolerance);
    } else {
        tk::SetCtrlDimmed(pp1, PARAPANEL1_NEDITToleranceUP, false);
        tk::SetCtrlDimmed(pp1, PARAPANEL1_NEDITToleranceLO, false);
        tk::SetCtrlInt(pp1, PARAPANEL1_NEDITToleranceUP, p0.upperTolerance);
        tk::SetCtrlInt(pp1, PARAPANEL1_NEDITToleranceLO, p0.lowerTolerance);
    }

    const bool analogOut = p0.analogOutMode > 0;
    for (int ctrl : {MAINPANEL_AnalogOut, MAINPANEL_AnalogMax, MAINPANEL_AnalogMin, MAINPANEL_ButtonReset,
                     MAINPANEL_AnalogExtra})
        tk::SetCtrlVisible(main, ctrl, analogOut);

    tk::SetCtrlDimmed(gShell.recorderPanel, RECPANEL_NUMinctime, p1.rs232Mode != 0);

    // Done for every mode, because the automatic-threshold branch above leaves the fixed line as
    // it was.
    params::FillThresholdLine(gVideo.videoThresholdLine, gProfile.videoPointCount, gProfile.videoFullScale,
                              p1.videoThdFix);

    tk::SetAxisRange(main, MAINPANEL_EvaluationGraph, tk::AXIS_X, true, 1.0, gProfile.maxPixel);
    // Slope / 1024 is micrometres per pixel and another 1000 makes millimetres: slope 10240 with a
    // tolerance of 50 gives 512000 / 1024000 = 0.5. The cast comes before the product, which could
    // wrap in 32 bits.
    tk::SetCtrlDouble(main, MAINPANEL_UpperToleranceMm,
                      static_cast<double>(p1.umSlope) * p0.upperTolerance / 1024000.0);
    tk::SetCtrlDouble(main, MAINPANEL_LowerToleranceMm,
                      static_cast<double>(p1.umSlope) * p0.lowerTolerance / 1024000.0);
    tk::SetGraphCursor(main, MAINPANEL_EvaluationGraph, 2, p0.evalBegin, 0.75);
    tk::SetGraphCursor(main, MAINPANEL_EvaluationGraph, 3, p0.evalEnd, 0.75);
    tk::PlotRectangle(main, MAINPANEL_EvaluationGraph, 0.0, 0.0, gProfile.maxPixel, 1.0, 0xA0A0A0, 0xA0A0A0);
}
