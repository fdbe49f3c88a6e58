/*
 * Builds the view that sets the values held against the values to be written, with a row for each
 * field that differs. CompareBeforeWriting takes the differences, has ShownFieldValue word both
 * values of each, and puts PagesFileLines in front of the heading. It changes neither set and
 * writes nothing; the caller shows the view and acts on the answer.
 */
#include "gui/params/parameter_compare.h"
#include "gui/window/window.h"

#include "core/parameter_limits.h"
#include "core/parameter_names.h"
#include "core/status_texts.h"
#include "gui/window/param_state.h"
#include "gui/window/parameter_bindings.h"
#include "model/user_folders.h"

#include <QFileInfo>

std::string ShownFieldValue(Window& w, const params::FieldDifference& d, std::uint32_t value) {
    // A field without a binding, or a value for which the control gives no list label, falls
    // through to the plain text below.
    if (const FieldBinding* binding = FindBinding(d.field))
        if (std::string label = tk::GetListLabelOfValue(binding->control(w), static_cast<int>(value));
            !label.empty())
            return label;
    return params::FieldValueText(value, d.slope);
}

namespace {

// Where the pages' set came from when it was loaded from a parameter file: the file, the source its section
// names, and a warning when that is another model than the sensor's; empty otherwise.
std::string PagesFileLines(Window& w) {
    if (w.params.pagesFile.empty())
        return {};
    std::string lines = Text(Msg::CompareFromFile) +
                        QFileInfo(QString::fromStdString(w.params.pagesFile)).fileName().toStdString();
    const std::optional<params::ParameterFileSource>& source = w.params.pagesFileSource;
    if (source) {
        std::string said;
        // Parts the file does not name are skipped without leaving a stray comma: a model A and a
        // memory B alone give " (A, B)".
        for (const std::optional<std::string>* part :
             {&source->model, &source->firmware, &source->memory, &source->written, &source->program})
            if (*part)
                said += (said.empty() ? "" : ", ") + **part;
        if (!said.empty())
            lines += " (" + said + ")";
    }
    lines += ".\n";
    // Only the model is used from this source, so the other arguments do not matter here. It comes
    // from the function that also fills the files the window writes, so both names are formed
    // alike.
    const std::optional<std::string> sensorModel =
        model::FileSource(w.sensor, params::kSourceEeprom, std::string(), {}).model;
    // An unknown model on either side gives no warning, since there is nothing to compare.
    if (source && source->model && sensorModel && *source->model != *sensorModel)
        lines += Text(Msg::CompareOtherModel) + *source->model + Text(Msg::CompareSensorModel) +
                 *sensorModel + ")\n";
    return lines;
}

} // namespace

tk::CompareView CompareBeforeWriting(Window& w, const params::ParameterSet& held,
                                     const params::ParameterSet& toWrite) {
    tk::CompareView view;
    view.fieldTitle = Text(Msg::CompareFieldColumn);
    view.firstTitle = Text(Msg::CompareEepromColumn);
    view.secondTitle = Text(Msg::CompareWriteColumn);
    for (const params::FieldDifference& d : params::DiffParameterSets(held, toWrite))
        view.rows.push_back(
            {params::ShownFieldName(d.key), ShownFieldValue(w, d, d.first), ShownFieldValue(w, d, d.second)});
    // No accept text is set on this path, so the view offers only closing.
    if (view.rows.empty()) {
        view.heading = PagesFileLines(w) + Text(Msg::CompareNothingDiffers);
        view.rejectText = Text(Msg::CompareCloseButton);
        return view;
    }
    view.heading = PagesFileLines(w) + Text(Msg::CompareEepromHeading);
    // With 40 limits and 3 rows this gives 37. The count relies on the limits having one entry for
    // each field that can be compared.
    const std::size_t unchanged = params::ParameterLimits().size() - view.rows.size();
    view.footer = std::to_string(unchanged) + Text(Msg::CompareUnchanged);
    view.acceptText = Text(Msg::CompareWriteButton);
    view.rejectText = Text(Msg::CompareCancelButton);
    return view;
}
