/*
 * Converts a ParameterSet to an INI document and back through two tables that pair each key with a
 * member pointer. Saving, loading and the search for known keys walk the same tables, so a 16-bit
 * field added there takes part in all three. The two 32-bit slopes do not fit the table's member
 * type and are handled by hand in each of the three places. Loading fills a separate document
 * first and touches the set only once that document has proved to hold a parameter key.
 */
#include "parameter_file.h"

#include "app/ini.h"

#include <cstdint>

namespace params {

namespace {

// The member pointer lets one loop read or write any 16-bit field of Frame. The key is the text in
// the file, so changing it cuts off the values in files already saved.
template <class Frame> struct Field {
    const char* key;
    std::uint16_t Frame::*member;
};

// The 16-bit fields in file order; the two slopes follow at the end of PARA1.
const Field<Para0> kPara0[] = {
    {"Power", &Para0::power},
    {"Power-Mode", &Para0::powerMode},
    {"Polarity", &Para0::polarity},
    {"Eval-Mode", &Para0::evalMode},
    {"Eval-Begin", &Para0::evalBegin},
    {"Eval-End", &Para0::evalEnd},
    {"Teach-Value", &Para0::teachValue},
    {"Upper-Tolerance", &Para0::upperTolerance},
    {"Lower-Tolerance", &Para0::lowerTolerance},
    {"Average", &Para0::average},
    {"Ext.-Input-Mode", &Para0::extInputMode},
    {"Analog-Out-Mode", &Para0::analogOutMode},
    {"CCD-Operation-Mode", &Para0::ccdOperationMode},
    {"Hardware-Mode", &Para0::hardwareMode},
    {"Video-Thd-Mode", &Para0::videoThdMode},
};

const Field<Para1> kPara1[] = {
    {"Video-Thd-Fix", &Para1::videoThdFix},
    {"Video-Thd-Auto", &Para1::videoThdAuto},
    {"RS-232-Mode", &Para1::rs232Mode},
    {"RS-232-Baudrate", &Para1::rs232Baudrate},
    {"Filter-Type", &Para1::filterType},
    {"Analog-Zoom-Mode", &Para1::analogZoomMode},
    {"Integration-Time", &Para1::integrationTime},
    {"Tolerance-Mode", &Para1::toleranceMode},
    {"Int.-Trigger-Mode", &Para1::intTriggerMode},
    {"Trigger-Pixel", &Para1::triggerPixel},
    {"Digital-Out-Mode", &Para1::digitalOutMode},
};

// Slopes are written as the signed 32-bit reading of their bits, and read back to the same bits.
std::int32_t AsSigned(std::uint32_t bits) {
    // Slopes from 2147483648 up come out negative: 4294967295 is written as -1, which Low32 turns
    // back into 4294967295.
    return static_cast<std::int32_t>(bits);
}
std::uint32_t Low32(long long v) {
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(v));
}
std::uint16_t Low16(long long v) {
    // Wraps instead of clamping: 65537 becomes 1 and -1 becomes 65535.
    return static_cast<std::uint16_t>(static_cast<unsigned long long>(v));
}

// Taking the table by reference lets the compiler deduce N, so the loop covers the table whatever
// its length.
template <class Frame, std::size_t N>
void TakeFields(Frame& frame, const Field<Frame> (&fields)[N], const ini::Document& doc,
                const char* section) {
    for (const auto& f : fields)
        if (auto v = doc.GetInt(section, f.key))
            frame.*f.member = Low16(*v);
}

} // namespace

ini::Document ParameterDocument(const ParameterSet& set) {
    ini::Document doc;
    for (const auto& f : kPara0)
        doc.PutInt("PARA0", f.key, set.para0.*f.member);
    for (const auto& f : kPara1)
        doc.PutInt("PARA1", f.key, set.para1.*f.member);
    doc.PutInt("PARA1", "um-Slope", AsSigned(set.para1.umSlope));
    doc.PutInt("PARA1", "um-Slope-Width", AsSigned(set.para1.umSlopeWidth));
    return doc;
}

bool SaveParameterFile(const ParameterSet& set, const std::string& path) {
    return ParameterDocument(set).WriteFile(path);
}

// Works key by key, so a document with only some of the keys leaves a mix of new and previous
// values.
void TakeParameters(ParameterSet& set, const ini::Document& doc) {
    TakeFields(set.para0, kPara0, doc, "PARA0");
    TakeFields(set.para1, kPara1, doc, "PARA1");
    if (auto v = doc.GetInt("PARA1", "um-Slope"))
        set.para1.umSlope = Low32(*v);
    if (auto v = doc.GetInt("PARA1", "um-Slope-Width"))
        set.para1.umSlopeWidth = Low32(*v);
}

bool HoldsParameters(const ini::Document& doc) {
    const auto known = [&doc](const char* section, const char* key) {
        // Asks for the text, not for an integer, so a document can pass this test and still change
        // no field.
        return doc.GetString(section, key).has_value();
    };
    for (const auto& f : kPara0)
        if (known("PARA0", f.key))
            return true;
    for (const auto& f : kPara1)
        if (known("PARA1", f.key))
            return true;
    return known("PARA1", "um-Slope") || known("PARA1", "um-Slope-Width");
}

bool LoadParameterFile(ParameterSet& set, const std::string& path) {
    ini::Document doc;
    // Both tests come before TakeParameters, which has no way to undo a partial change.
    if (!doc.ReadFile(path) || !HoldsParameters(doc))
        return false;
    TakeParameters(set, doc);
    return true;
}

} // namespace params
