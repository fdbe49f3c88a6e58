#include "gui/params/control_limits.h"
#include "gui/shell/window.h"

#include "core/parameter_limits.h"
#include "core/slope_units.h"
#include "gui/params/parameter_bindings.h"
#include "gui/toolkit/toolkit.h"

void ApplyParameterLimits(Window& w) {
    for (const FieldBinding& b : ParameterBindings()) {
        const params::FieldLimits* limits = params::LimitsOf(b.field);
        if (!limits)
            continue;
        if (b.correctedWhenEntered) {
            tk::SetCtrlRange(b.control(w), 0, 65535);
            continue;
        }
        const params::ControlRange range = params::RangeOf(*limits, w.sensor.profile);
        if (b.conversion == Conversion::Slope)
            tk::SetCtrlRange(b.control(w), SlopeToMicrometres(range.minimum),
                             SlopeToMicrometres(range.maximum));
        else
            tk::SetCtrlRange(b.control(w), range.minimum, range.maximum);
    }
}
