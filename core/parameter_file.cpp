#include "core/parameter_file.h"

#include "core/ini.h"

#include <cstdint>
#include <limits>

namespace params {

namespace {

struct FileField {
    const char* section;
    const char* key;
    FieldRef field;
};

// Every field in file order: PARA0's fifteen, then PARA1's eleven 16-bit fields and the two slopes.
const FileField kFields[] = {
    {"PARA0", "Power", P0(&Para0::power)},
    {"PARA0", "Power-Mode", P0(&Para0::powerMode)},
    {"PARA0", "Polarity", P0(&Para0::polarity)},
    {"PARA0", "Eval-Mode", P0(&Para0::evalMode)},
    {"PARA0", "Eval-Begin", P0(&Para0::evalBegin)},
    {"PARA0", "Eval-End", P0(&Para0::evalEnd)},
    {"PARA0", "Teach-Value", P0(&Para0::teachValue)},
    {"PARA0", "Upper-Tolerance", P0(&Para0::upperTolerance)},
    {"PARA0", "Lower-Tolerance", P0(&Para0::lowerTolerance)},
    {"PARA0", "Average", P0(&Para0::average)},
    {"PARA0", "Ext.-Input-Mode", P0(&Para0::extInputMode)},
    {"PARA0", "Analog-Out-Mode", P0(&Para0::analogOutMode)},
    {"PARA0", "CCD-Operation-Mode", P0(&Para0::ccdOperationMode)},
    {"PARA0", "Hardware-Mode", P0(&Para0::hardwareMode)},
    {"PARA0", "Video-Thd-Mode", P0(&Para0::videoThdMode)},
    {"PARA1", "Video-Thd-Fix", P1(&Para1::videoThdFix)},
    {"PARA1", "Video-Thd-Auto", P1(&Para1::videoThdAuto)},
    {"PARA1", "RS-232-Mode", P1(&Para1::rs232Mode)},
    {"PARA1", "RS-232-Baudrate", P1(&Para1::rs232Baudrate)},
    {"PARA1", "Filter-Type", P1(&Para1::filterType)},
    {"PARA1", "Analog-Zoom-Mode", P1(&Para1::analogZoomMode)},
    {"PARA1", "Integration-Time", P1(&Para1::integrationTime)},
    {"PARA1", "Tolerance-Mode", P1(&Para1::toleranceMode)},
    {"PARA1", "Int.-Trigger-Mode", P1(&Para1::intTriggerMode)},
    {"PARA1", "Trigger-Pixel", P1(&Para1::triggerPixel)},
    {"PARA1", "Digital-Out-Mode", P1(&Para1::digitalOutMode)},
    {"PARA1", "um-Slope", Wide(&Para1::umSlope)},
    {"PARA1", "um-Slope-Width", Wide(&Para1::umSlopeWidth)},
};

// The field's bits for a value of its kind, else none. Slopes are written as the signed 32-bit reading of
// their bits and read back to the same bits; an unsigned reading of the same bits is taken as well.
std::optional<std::uint32_t> FieldBits(const FileField& f, long long v) {
    if (f.field.wide) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<std::uint32_t>(static_cast<unsigned long long>(v));
    }
    if (v < 0 || v > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

} // namespace

ini::Document ParameterDocument(const ParameterSet& set) {
    ini::Document doc;
    for (const auto& f : kFields) {
        const std::uint32_t bits = ReadField(set, f.field);
        const long long value = f.field.wide ? static_cast<long long>(static_cast<std::int32_t>(bits))
                                             : static_cast<long long>(bits);
        doc.PutInt(f.section, f.key, value);
    }
    return doc;
}

bool SaveParameterFile(const ParameterSet& set, const std::string& path) {
    return ParameterDocument(set).WriteFile(path);
}

ParameterFileReport TakeParameters(ParameterSet& set, const ini::Document& doc, std::uint16_t maxPixel) {
    ParameterFileReport report;
    std::vector<const FileField*> taken;
    for (const auto& f : kFields) {
        const std::optional<std::string> text = doc.GetString(f.section, f.key);
        if (!text) {
            report.missing.push_back({f.section, f.key});
            continue;
        }
        const std::optional<long long> value = ini::ParseInt(*text);
        const std::optional<std::uint32_t> bits = value ? FieldBits(f, *value) : std::nullopt;
        if (!bits) {
            report.unreadable.push_back({{f.section, f.key}, *text});
            continue;
        }
        WriteField(set, f.field, *bits);
        taken.push_back(&f);
    }
    ParameterSet validated = set;
    Validate(validated, maxPixel);
    for (const FileField* f : taken) {
        const std::uint32_t before = ReadField(set, f->field);
        const std::uint32_t after = ReadField(validated, f->field);
        if (before != after)
            report.clamped.push_back({{f->section, f->key}, before, after});
    }
    return report;
}

bool HoldsParameters(const ini::Document& doc) {
    for (const auto& f : kFields)
        if (doc.GetString(f.section, f.key).has_value())
            return true;
    return false;
}

std::optional<ParameterFileReport> LoadParameterFile(ParameterSet& set, const std::string& path,
                                                     std::uint16_t maxPixel) {
    ini::Document doc;
    if (!doc.ReadFile(path) || !HoldsParameters(doc))
        return std::nullopt;
    return TakeParameters(set, doc, maxPixel);
}

} // namespace params
