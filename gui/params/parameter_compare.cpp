#include "gui/params/parameter_compare.h"
#include "gui/window/window.h"

#include "core/parameter_limits.h"
#include "core/status_texts.h"
#include "gui/window/parameter_bindings.h"

#include <QWidget>

std::string ShownFieldName(Window& w, const params::FieldDifference& d) {
    if (const FieldBinding* binding = FindBinding(d.field))
        if (const QWidget* control = binding->control(w); control && !control->accessibleName().isEmpty())
            return control->accessibleName().toStdString();
    return d.key;
}

std::string ShownFieldValue(Window& w, const params::FieldDifference& d, std::uint32_t value) {
    if (const FieldBinding* binding = FindBinding(d.field))
        if (std::string label = tk::GetListLabelOfValue(binding->control(w), static_cast<int>(value));
            !label.empty())
            return label;
    return params::FieldValueText(value, d.slope);
}

tk::CompareView CompareBeforeWriting(Window& w, const params::ParameterSet& held,
                                     const params::ParameterSet& toWrite) {
    tk::CompareView view;
    view.fieldTitle = Text(Msg::CompareFieldColumn);
    view.firstTitle = Text(Msg::CompareEepromColumn);
    view.secondTitle = Text(Msg::CompareWriteColumn);
    for (const params::FieldDifference& d : params::DiffParameterSets(held, toWrite))
        view.rows.push_back(
            {ShownFieldName(w, d), ShownFieldValue(w, d, d.first), ShownFieldValue(w, d, d.second)});
    if (view.rows.empty()) {
        view.heading = Text(Msg::CompareNothingDiffers);
        view.rejectText = Text(Msg::CompareCloseButton);
        return view;
    }
    view.heading = Text(Msg::CompareEepromHeading);
    const std::size_t unchanged = params::ParameterLimits().size() - view.rows.size();
    view.footer = std::to_string(unchanged) + Text(Msg::CompareUnchanged);
    view.acceptText = Text(Msg::CompareWriteButton);
    view.rejectText = Text(Msg::CompareCancelButton);
    return view;
}
