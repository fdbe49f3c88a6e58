/*
 * Keeps the number each parameter control shows, indexed like the bindings, so that questions
 * about the pages are answered without asking the controls. Numbers come from the forms' starting
 * values, from the window's own writes and from the user's edits.
 */
#include "gui/window/shown_parameters.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/parameter_bindings.h"

#include <QWidget>

#include <cmath>

namespace {

using params::P0;
using params::P1;
using params::Para0;
using params::Para1;

// The fields the rules look at as modes, each read with `read`.
template <class Read> rules::Modes ReadModes(Read read) {
    // One list of fields serves both the shown values and the sensor's set, so the two results can
    // be compared mode by mode.
    return {.toleranceMode = read(P1(&Para1::toleranceMode)),
            .hardwareMode = read(P0(&Para0::hardwareMode)),
            .intTriggerMode = read(P1(&Para1::intTriggerMode)),
            .powerMode = read(P0(&Para0::powerMode)),
            .analogOutMode = read(P0(&Para0::analogOutMode)),
            .videoThdMode = read(P0(&Para0::videoThdMode)),
            .rs232Mode = read(P1(&Para1::rs232Mode))};
}

} // namespace

QWidget* ParameterControl(Window& w, params::FieldRef field) {
    return ParameterBindings()[BindingIndex(field)].control(w);
}

void ShowParameter(Window& w, params::FieldRef field, double value) {
    // Keeps the number the toolkit returns, not `value`, because the control may show a different
    // one.
    w.params.shown.values[BindingIndex(field)] = tk::SetCtrlNumber(ParameterControl(w, field), value);
}

double ShownParameter(const Window& w, params::FieldRef field) {
    return w.params.shown.values[BindingIndex(field)];
}

std::uint16_t ShownWord(const Window& w, params::FieldRef field) {
    // Rounds before narrowing: 2.9999 gives 3, where a cast alone would give 2. The cast keeps the
    // low 16 bits, so 65536 would become 0.
    return static_cast<std::uint16_t>(std::lround(ShownParameter(w, field)));
}

rules::Modes ShownModes(const Window& w) {
    return ReadModes([&w](params::FieldRef field) { return ShownWord(w, field); });
}

rules::Modes ModesOfSet(const Window& w) {
    return ReadModes([&w](params::FieldRef field) {
        return static_cast<std::uint16_t>(params::ReadField(w.sensor.params(), field));
    });
}

void SetParameterRange(Window& w, params::FieldRef field, double minimum, double maximum) {
    w.params.shown.values[BindingIndex(field)] =
        tk::SetCtrlRange(ParameterControl(w, field), minimum, maximum);
}

void KeepFormValues(Window& w) {
    const auto bindings = ParameterBindings();
    for (std::size_t i = 0; i < bindings.size(); ++i)
        w.params.shown.values[i] = tk::GetCtrlDouble(bindings[i].control(w));
}

void KeepParameterEdits(Window& w) {
    const auto bindings = ParameterBindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        QWidget* control = bindings[i].control(w);
        // The index is captured by value because the loop variable is gone when an edit arrives;
        // the window is captured by reference and must outlive the callback.
        tk::OnUserNumber(control, control, [&w, i](double value) { w.params.shown.values[i] = value; });
    }
}
