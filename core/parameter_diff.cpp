/*
 * Walks the table of parameter limits once and compares two sets field by field, so the
 * differences come out in that table's order. For sides read from a file, the report decides first
 * whether a field counts as given, and only then do the raw values matter.
 */
#include "core/parameter_diff.h"

#include "core/parameter_limits.h"
#include "core/recorder_file.h"
#include "core/slope_units.h"

namespace params {

namespace {

// The match is on exact spelling, letter case included: a row key spelt differently from the
// report's key would count as a given value.
Given GivenBy(const ParameterFileReport* report, const char* section, const char* key) {
    if (!report)
        return Given::Value;
    for (const auto& k : report->missing)
        if (k.section == section && k.key == key)
            return Given::Missing;
    for (const auto& u : report->unreadable)
        if (u.where.section == section && u.where.key == key)
            return Given::Unreadable;
    return Given::Value;
}

} // namespace

std::vector<FieldDifference> DiffParameterSets(const ParameterSet& first, const ParameterSet& second) {
    return DiffParameterSets(first, nullptr, second, nullptr);
}

std::vector<FieldDifference> DiffParameterSets(const ParameterSet& first,
                                               const ParameterFileReport* firstReport,
                                               const ParameterSet& second,
                                               const ParameterFileReport* secondReport) {
    std::vector<FieldDifference> out;
    for (const FieldLimits& row : ParameterLimits()) {
        const char* section = row.field.para0 ? "PARA0" : "PARA1";
        const Given ga = GivenBy(firstReport, section, row.key);
        const Given gb = GivenBy(secondReport, section, row.key);
        const std::uint32_t a = ReadField(first, row.field);
        const std::uint32_t b = ReadField(second, row.field);
        // Bits are compared only when both sides give a value. Otherwise exactly one giving side
        // makes a difference: Value against Missing differs, Missing against Unreadable does not.
        const bool differ =
            ga == Given::Value && gb == Given::Value ? a != b : (ga == Given::Value) != (gb == Given::Value);
        if (differ)
            out.push_back({section, row.key, row.field.wide != nullptr, a, b, ga, gb, row.field});
    }
    return out;
}

std::string FieldValueText(std::uint32_t value, bool slope) {
    return slope ? recorder::DecimalText(SlopeToMicrometres(value)) : std::to_string(value);
}

} // namespace params
