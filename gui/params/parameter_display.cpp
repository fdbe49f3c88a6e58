#include "gui/params/parameter_display.h"
#include "gui/window/window.h"

#include "core/control_rules.h"
#include "core/display_math.h"
#include "core/slope_units.h"
#include "gui/display/video_mode.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/control_states.h"
#include "gui/window/main_form.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/parameter_pages.h"
#include "gui/window/shell_state.h"
#include "gui/window/shown_parameters.h"
#include "gui/window/video_state.h"

void ApplyParameterSet(Window& w) {
    w.sensor.editParameters(
        [&w](params::ParameterSet& set) { params::Validate(set, w.sensor.profile().maxPixel); });
    const auto& p0 = w.sensor.params().para0;
    const auto& p1 = w.sensor.params().para1;
    const Ui::MainPanel& main = MainForm(w);

    for (const FieldBinding& b : ParameterBindings()) {
        const std::uint32_t value = params::ReadField(w.sensor.params(), b.field);
        ShowParameter(w, b.field, b.conversion == Conversion::Slope ? SlopeToMicrometres(value) : value);
    }

    const rules::DependentControls rules = rules::DecideDependentControls(
        rules::Trigger::ShowSet, ModesOfSet(w), w.sensor.profile().firmwareVersion);

    // Video threshold.
    constexpr params::FieldRef threshold = params::P1(&params::Para1::videoThdFix);
    if (p0.videoThdMode == 0) {
        ShowParameter(w, threshold, p1.videoThdFix);
        params::FillThresholdLine(w.video.videoThresholdLine, w.sensor.profile().videoPointCount,
                                  w.sensor.profile().videoFullScale, p1.videoThdFix);
        PlotProfile(w, w.video.videoProfile, w.video.videoThresholdLine, w.video.videoPointPositions,
                    w.sensor.profile().videoPointCount);
    } else {
        ShowParameter(w, threshold, p1.videoThdAuto);
        PlotProfile(w, w.video.videoProfile, w.video.sensorThresholdCurve, w.video.videoPointPositions,
                    w.sensor.profile().videoPointCount);
    }

    if (rules.showOldFirmwareValues) {
        w.sensor.editParameters([](params::ParameterSet& set) { set.para1.toleranceMode = 0; });
        ShowParameter(w, params::P1(&params::Para1::toleranceMode), 0);
        ShowParameter(w, params::P1(&params::Para1::integrationTime), 2);
        ShowParameter(w, params::P0(&params::Para0::powerMode), 0);
    }

    ApplyDependentControls(w, rules);

    // With a tolerance mode the inputs show the tolerance the sensor reports, once a reply has reported one.
    const bool reported = p1.toleranceMode > 0 && w.sensor.measured();
    ShowParameter(w, params::P0(&params::Para0::upperTolerance),
                  reported ? w.sensor.measurement().reportedTolerance : p0.upperTolerance);
    ShowParameter(w, params::P0(&params::Para0::lowerTolerance),
                  reported ? w.sensor.measurement().reportedTolerance : p0.lowerTolerance);

    params::FillThresholdLine(w.video.videoThresholdLine, w.sensor.profile().videoPointCount,
                              w.sensor.profile().videoFullScale, p1.videoThdFix);

    tk::SetAxisRange(main.evaluationGraph, tk::AXIS_X, true, 1.0, w.sensor.profile().maxPixel);
    tk::SetCtrlDouble(main.upperToleranceMmDisplay,
                      display::ToleranceLength(w.sensor.params(), p0.upperTolerance));
    tk::SetCtrlDouble(main.lowerToleranceMmDisplay,
                      display::ToleranceLength(w.sensor.params(), p0.lowerTolerance));
    tk::SetGraphCursor(main.evaluationGraph, 2, p0.evalBegin, 0.75);
    tk::SetGraphCursor(main.evaluationGraph, 3, p0.evalEnd, 0.75);
    // The grey pixel line lies beneath the shadow bar and bands of the last measurement, and replaces the
    // one drawn before instead of piling up.
    tk::PlotBackdropRectangle(main.evaluationGraph, 0.0, 0.0, w.sensor.profile().maxPixel, 1.0, 0xA0A0A0,
                              0xA0A0A0);
}
