/*
 * Turns a parameter set into an INI document and back, with one table of fields driving both
 * directions so that key names and order agree. Saving fills a document with the parameters, then
 * with the source details, and writes it out. Loading reads the document, refuses it unless it
 * holds a known key, and then moves the values into the set one field at a time while a report
 * collects what was missing, not readable or out of range. The last function turns that report
 * into a status text and, where that gets too long, a full list.
 */
#include "core/parameter_file.h"

#include "core/ini.h"
#include "core/status_texts.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace params {

namespace {

// One row ties a field's key in the file to its place in the set. Row order fixes the order in
// which keys are written and in which the report lists them. The key text is the file format:
// respelling it, beyond letter case, makes existing files read as lacking that key.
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
    // The accepted range joins both readings of 32 bits, -2147483648 to 4294967295.
    if (f.field.wide) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        // The conversion keeps the low 32 bits, so -1 and 4294967295 both become 0xFFFFFFFF.
        return static_cast<std::uint32_t>(static_cast<unsigned long long>(v));
    }
    // Values that do not fit are refused, not cut down: 65536 would otherwise be stored as 0.
    if (v < 0 || v > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

} // namespace

ini::Document ParameterDocument(const ParameterSet& set) {
    ini::Document doc;
    for (const auto& f : kFields) {
        const std::uint32_t bits = ReadField(set, f.field);
        // The slope bits pass through int32 to get their sign: 0xFFFFFC00 is written as -1024,
        // which FieldBits turns back into the same bits. A 16-bit field stays unsigned, so 65535
        // is written as 65535.
        const long long value = f.field.wide ? static_cast<long long>(static_cast<std::int32_t>(bits))
                                             : static_cast<long long>(bits);
        doc.PutInt(f.section, f.key, value);
    }
    return doc;
}

namespace {

// The pointer to member lets the writer and the reader share one table, so a new source key needs
// only a member in ParameterFileSource and a row here.
struct SourceKey {
    const char* key;
    std::optional<std::string> ParameterFileSource::*field;
};
const SourceKey kSourceKeys[] = {
    {"Model", &ParameterFileSource::model},     {"Firmware", &ParameterFileSource::firmware},
    {"Memory", &ParameterFileSource::memory},   {"Written", &ParameterFileSource::written},
    {"Program", &ParameterFileSource::program},
};

} // namespace

std::string OneLineValue(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed. Without this conversion bytes of 0x80 and above would compare
        // as negative, fall below 0x20 and be blanked, which would destroy UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        value += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    const auto first = value.find_first_not_of(' ');
    // Text that is empty or all blanks ends here; substr would throw on a start position of npos.
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

std::string UtcTimeText(std::chrono::sys_seconds time) {
    // floor rounds down for times before 1970 too, so the time of day left over is never negative.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    char text[32];
    // BackupFileName cuts off the last character and replaces the colons, so the text has to keep
    // ending in a single "Z".
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::string SensorModelName(const std::optional<std::array<std::string, 4>>& profileInfo,
                            std::string_view firmwareText) {
    // The information's first line names the model between dashes ("-------- KORVA-QZ-B4-PUL2 --------");
    // a profile of an unknown family says it has none.
    if (profileInfo) {
        // Dashes and blanks are stripped at the two ends only, so the dashes inside
        // "KORVA-QZ-B4-PUL2" survive.
        const std::string line = OneLineValue((*profileInfo)[0]);
        const auto first = line.find_first_not_of("- ");
        const std::string name =
            first == std::string::npos ? "" : line.substr(first, line.find_last_not_of("- ") - first + 1);
        // A blank inside the remaining text marks it as a phrase, not a model name; the firmware
        // text then decides.
        if (!name.empty() && name.find(' ') == std::string::npos)
            return name;
    }
    const std::string text = OneLineValue(firmwareText);
    // OneLineValue has removed leading blanks, so the first word is empty only when the whole text
    // is. Without a blank, find gives npos and substr keeps everything.
    return text.substr(0, text.find(' '));
}

std::string FirmwareVersionText(std::uint16_t version) {
    char text[16];
    // The remainder is padded to two digits: 305 becomes "3.05", not "3.5".
    std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(version / 100),
                  static_cast<unsigned>(version % 100));
    return text;
}

// The parameters are put first because a new section goes after the existing ones. An unset field
// puts nothing, while a field set to an empty text is still written as a key with an empty value.
ini::Document ParameterDocument(const ParameterSet& set, const ParameterFileSource& source) {
    ini::Document doc = ParameterDocument(set);
    for (const SourceKey& k : kSourceKeys)
        if (const std::optional<std::string>& value = source.*k.field)
            doc.PutString(kSourceSection, k.key, OneLineValue(*value));
    return doc;
}

bool SaveParameterFile(const ParameterSet& set, const ParameterFileSource& source, const std::string& path) {
    return ParameterDocument(set, source).WriteFile(path);
}

// A section header without items counts as no section. A section with only unknown keys does give
// a source, with every field unset.
std::optional<ParameterFileSource> ReadParameterFileSource(const ini::Document& doc) {
    if (doc.Keys(kSourceSection).empty())
        return std::nullopt;
    ParameterFileSource source;
    for (const SourceKey& k : kSourceKeys)
        source.*k.field = doc.GetString(kSourceSection, k.key);
    return source;
}

// None stands for both an unreadable file and one without source details; a caller that must tell
// them apart has to read the document itself.
std::optional<ParameterFileSource> LoadParameterFileSource(const std::string& path) {
    ini::Document doc;
    if (!doc.ReadFile(path))
        return std::nullopt;
    return ReadParameterFileSource(doc);
}

// Each field ends up in at most one of the report's lists, since a missing or unreadable one is
// never added to `taken`. Values are written to `set` as the loop goes, so fields already taken
// stay changed when later ones are not readable.
ParameterFileReport TakeParameters(ParameterSet& set, const ini::Document& doc,
                                   std::optional<std::uint16_t> maxPixel) {
    ParameterFileReport report;
    std::vector<const FileField*> taken;
    for (const auto& f : kFields) {
        const std::optional<std::string> text = doc.GetString(f.section, f.key);
        if (!text) {
            report.missing.push_back({f.section, f.key});
            continue;
        }
        const std::optional<long long> value = ini::ParseInt(*text);
        // A value has to pass two steps: "1.5" already fails in ParseInt, while "70000" parses but
        // is refused by FieldBits for a 16-bit field. Both are reported as unreadable, with the
        // text from the file.
        const std::optional<std::uint32_t> bits = value ? FieldBits(f, *value) : std::nullopt;
        if (!bits) {
            report.unreadable.push_back({{f.section, f.key}, *text});
            continue;
        }
        WriteField(set, f.field, *bits);
        taken.push_back(&f);
    }
    if (!maxPixel)
        return report;
    // Validation runs on a copy, so `set` keeps the values as the file gave them and the caller
    // still has to validate it.
    ParameterSet validated = set;
    Validate(validated, *maxPixel);
    // Only fields taken from the file are compared. Validation may also change a field the file
    // did not give, but that is not reported as a value of the file.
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
                                                     std::optional<std::uint16_t> maxPixel) {
    ini::Document doc;
    // Both refusals come before TakeParameters first writes to `set`, which is what keeps it
    // unchanged when none is returned.
    if (!doc.ReadFile(path) || !HoldsParameters(doc))
        return std::nullopt;
    return TakeParameters(set, doc, maxPixel);
}

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A value of 24 characters is shown whole; one of 25 is cut to 24 and followed by "...".
std::string Shortened(const std::string& value) {
    constexpr std::size_t kShown = 24;
    return value.size() <= kShown ? value : value.substr(0, kShown) + "...";
}

} // namespace

// Tries the most detailed status text first and falls back to shorter ones. Meant for a report
// that is not Complete(): with nothing to tell, the status would be the bare title and its colon.
PartialReadTexts DescribePartialRead(const ParameterFileReport& r, std::size_t statusWidth) {
    const std::string prefix = std::string(Text(Msg::ParameterFileReadInPartTitle)) + ": ";
    struct Group {
        std::string counted; // "3 keys missing"
        std::string brief;   // "3 missing"
        std::vector<std::string> keys;
    };
    std::vector<Group> groups;
    const auto addGroup = [&groups](std::vector<std::string> keys, const char* one, const char* many,
                                    const char* brief) {
        // An empty list makes no group, so the number of groups is the number of kinds of trouble
        // that occurred, which the choice of the short form below relies on.
        if (!keys.empty())
            groups.push_back({Counted(keys.size(), one, many), std::to_string(keys.size()) + brief, keys});
    };
    std::vector<std::string> missing, unreadable, clamped;
    for (const auto& k : r.missing)
        missing.push_back(k.key);
    for (const auto& u : r.unreadable)
        unreadable.push_back(u.where.key);
    for (const auto& c : r.clamped)
        clamped.push_back(c.where.key);
    addGroup(missing, "key missing", "keys missing", " missing");
    addGroup(unreadable, "value not taken", "values not taken", " not taken");
    addGroup(clamped, "value out of range", "values out of range", " out of range");
    const auto join = [](const std::vector<std::string>& parts, const char* sep) {
        std::string text;
        for (const auto& p : parts)
            text += (text.empty() ? "" : sep) + p;
        return text;
    };

    PartialReadTexts texts;
    std::vector<std::string> named;
    for (const Group& g : groups)
        named.push_back(g.counted + " (" + join(g.keys, ", ") + ")");
    texts.status = prefix + join(named, "; ");
    // Everything has been named in the status, so the list stays empty, which tells the caller
    // there is no more to show.
    if (texts.status.size() <= statusWidth)
        return texts;

    // Too long for the StatusLine: one kind names the keys that fit, several kinds are counted.
    if (groups.size() == 1) {
        const Group& g = groups.front();
        std::string names;
        for (const auto& k : g.keys) {
            const std::string next = names.empty() ? k : names + ", " + k;
            // The trial text includes the closing ", ...)", so the mark still fits once the loop
            // stops. The last key can never be added, because the full text without that mark was
            // already too long; the dots therefore always stand for at least one key.
            if ((prefix + g.counted + " (" + next + ", ...)").size() > statusWidth)
                break;
            names = next;
        }
        // When not even the first key fits, only the count is left, as in "3 keys missing".
        texts.status = prefix + g.counted + (names.empty() ? "" : " (" + names + ", ...)");
    } else {
        std::vector<std::string> counts;
        for (const Group& g : groups)
            counts.push_back(g.counted);
        texts.status = prefix + join(counts, ", ");
        // Counts lose their nouns when still too long: "3 keys missing, 1 value not taken" becomes
        // "3 missing, 1 not taken".
        if (texts.status.size() > statusWidth) {
            counts.clear();
            for (const Group& g : groups)
                counts.push_back(g.brief);
            texts.status = prefix + join(counts, ", ");
        }
    }

    // Reached only when the status had to be shortened. The list gives the section with each key,
    // which the status leaves out.
    std::string& list = texts.list;
    if (!r.missing.empty()) {
        list += "Keys missing (their fields keep their values):\n";
        for (const auto& k : r.missing)
            list += "  [" + k.section + "] " + k.key + "\n";
    }
    if (!r.unreadable.empty()) {
        list +=
            "Values not taken, not a whole number in the field's range (their fields keep their values):\n";
        for (const auto& u : r.unreadable)
            list += "  [" + u.where.section + "] " + u.where.key + " = " + Shortened(u.value) + "\n";
    }
    if (!r.clamped.empty()) {
        list += "Values out of range (changed as shown):\n";
        for (const auto& c : r.clamped)
            list += "  [" + c.where.section + "] " + c.where.key + " = " + std::to_string(c.value) + " -> " +
                    std::to_string(c.becomes) + "\n";
    }
    return texts;
}

} // namespace params
