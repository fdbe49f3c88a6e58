/*
 * Walks the parameter bindings and gives each bound control the range core's table holds for its
 * field, resolved against the current sensor profile; a field without limits keeps the range its
 * control already has.
 */
#include "gui/params/control_limits.h"
#include "gui/window/window.h"

#include "core/parameter_limits.h"
#include "core/slope_units.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/shown_parameters.h"

void ApplyParameterLimits(Window& w) {
    for (const FieldBinding& b : ParameterBindings()) {
        const params::FieldLimits* limits = params::LimitsOf(b.field);
        if (!limits)
            continue;
        // Here the table's limits do not bind the control: it accepts the full 16-bit range.
        if (b.correctedWhenEntered) {
            SetParameterRange(w, b.field, 0, 65535);
            continue;
        }
        const params::ControlRange range = params::RangeOf(*limits, w.sensor.profile());
        if (b.conversion == Conversion::Slope)
            SetParameterRange(w, b.field, SlopeToMicrometres(range.minimum),
                              SlopeToMicrometres(range.maximum));
        else
            SetParameterRange(w, b.field, range.minimum, range.maximum);
    }
}
