#include "gui/params/control_limits.h"
#include "gui/shell/window.h"

#include "core/parameter_limits.h"
#include "core/slope_units.h"
#include "gui/params/parameter_bindings.h"
#include "gui/toolkit/toolkit.h"
#include "ui/panel_ids.h"

#include <utility>

namespace {

// The inputs that correct what the user typed when the entry is finished (the evaluation window, the set
// point, the two tolerances): they take any 16-bit number, so that 2000 typed into the evaluation end becomes
// the window's end instead of being refused key by key.
bool CorrectsOnCommit(const FieldBinding& b) {
    const std::pair<PanelRef, int> correcting[] = {{PanelRef::Main, MAINPANEL_NEDITEdgeLeft},
                                                   {PanelRef::Main, MAINPANEL_NEDITEdgeRight},
                                                   {PanelRef::Para2, PARAPANEL2_NEDITTeach},
                                                   {PanelRef::Para1, PARAPANEL1_NEDITToleranceUP},
                                                   {PanelRef::Para1, PARAPANEL1_NEDITToleranceLO}};
    for (const auto& [panel, control] : correcting)
        if (b.panel == panel && b.control == control)
            return true;
    return false;
}

} // namespace

void ApplyParameterLimits(Window& w) {
    for (const FieldBinding& b : ParameterBindings()) {
        const params::FieldLimits* limits = params::LimitsOf(b.field);
        if (!limits)
            continue;
        if (CorrectsOnCommit(b)) {
            tk::SetCtrlRange(BoundControl(w, b), 0, 65535);
            continue;
        }
        const params::ControlRange range = params::RangeOf(*limits, w.sensor.profile);
        if (b.conversion == Conversion::Slope)
            tk::SetCtrlRange(BoundControl(w, b), SlopeToMicrometres(range.minimum),
                             SlopeToMicrometres(range.maximum));
        else
            tk::SetCtrlRange(BoundControl(w, b), range.minimum, range.maximum);
    }
}
