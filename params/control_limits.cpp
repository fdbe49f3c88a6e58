/*
 * Gives each bound control whose field has limits the range that holds for the current profile, so
 * it has to run again whenever gProfile changes.
 */
#include "control_limits.h"

#include "app/toolkit.h"
#include "core/parameter_limits.h"
#include "core/slope_units.h"
#include "params/parameter_bindings.h"
#include "profiles/profile_state.h"

void ApplyParameterLimits() {
    for (const FieldBinding& b : ParameterBindings()) {
        const params::FieldLimits* limits = params::LimitsOf(b.field);
        if (!limits)
            continue;
        const params::ControlRange range = params::RangeOf(*limits, gProfile);
        // Slope limits are in sensor units, so a limit of 2048 becomes 2.0 in the control.
        if (b.conversion == Conversion::Slope)
            tk::SetCtrlRange(PanelHandle(b.panel), b.control, SlopeToMicrometres(range.minimum),
                             SlopeToMicrometres(range.maximum));
        else
            tk::SetCtrlRange(PanelHandle(b.panel), b.control, range.minimum, range.maximum);
    }
}
