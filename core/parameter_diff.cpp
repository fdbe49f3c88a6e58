/*
 * Compares two parameter sets by walking the limits table and reading each row's field from both,
 * so the result follows the table's order.
 */
#include "core/parameter_diff.h"

#include "core/parameter_limits.h"
#include "core/recorder_file.h"
#include "core/slope_units.h"

namespace params {

std::vector<FieldDifference> DiffParameterSets(const ParameterSet& first, const ParameterSet& second) {
    std::vector<FieldDifference> out;
    for (const FieldLimits& row : ParameterLimits()) {
        const std::uint32_t a = ReadField(first, row.field);
        const std::uint32_t b = ReadField(second, row.field);
        // Both slopes belong to the second frame, so a row without a para0 pointer counts as
        // PARA1.
        if (a != b)
            out.push_back({row.field.para0 ? "PARA0" : "PARA1", row.key, row.field.wide != nullptr, a, b});
    }
    return out;
}

std::string FieldValueText(std::uint32_t value, bool slope) {
    return slope ? recorder::DecimalText(SlopeToMicrometres(value)) : std::to_string(value);
}

} // namespace params
