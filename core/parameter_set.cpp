#include "core/parameter_set.h"

#include <algorithm>
#include <array>

namespace params {

namespace {

// Pointers to the 16-bit fields of each frame in frame-word order; const-correct for reading and writing.
template <class Set> auto Para0Fields(Set& s) {
    auto& p = s.para0;
    return std::array{
        &p.power,        &p.powerMode,     &p.polarity,         &p.evalMode,       &p.evalBegin,
        &p.evalEnd,      &p.teachValue,    &p.upperTolerance,   &p.lowerTolerance, &p.average,
        &p.extInputMode, &p.analogOutMode, &p.ccdOperationMode, &p.hardwareMode,   &p.videoThdMode};
}

template <class Set> auto Para1Fields(Set& s) {
    auto& p = s.para1;
    return std::array{&p.videoThdFix,    &p.videoThdAuto,   &p.rs232Mode,       &p.rs232Baudrate,
                      &p.filterType,     &p.analogZoomMode, &p.integrationTime, &p.toleranceMode,
                      &p.intTriggerMode, &p.triggerPixel,   &p.digitalOutMode};
}

} // namespace

std::uint32_t ReadField(const ParameterSet& set, FieldRef field) {
    if (field.para0)
        return set.para0.*field.para0;
    if (field.para1)
        return set.para1.*field.para1;
    return set.para1.*field.wide;
}

void WriteField(ParameterSet& set, FieldRef field, std::uint32_t value) {
    if (field.para0)
        set.para0.*field.para0 = static_cast<std::uint16_t>(value);
    else if (field.para1)
        set.para1.*field.para1 = static_cast<std::uint16_t>(value);
    else
        set.para1.*field.wide = value;
}

void PackFrame(const ParameterSet& set, std::uint16_t frame, std::uint16_t* words) {
    if (frame == 0) {
        const auto fields = Para0Fields(set);
        for (std::size_t i = 0; i < fields.size(); ++i)
            words[i] = *fields[i];
        return;
    }
    const auto fields = Para1Fields(set);
    for (std::size_t i = 0; i < fields.size(); ++i)
        words[i] = *fields[i];
    words[11] = static_cast<std::uint16_t>(set.para1.umSlope & 0xFFFF);
    words[12] = static_cast<std::uint16_t>(set.para1.umSlope >> 16);
    words[13] = static_cast<std::uint16_t>(set.para1.umSlopeWidth & 0xFFFF);
    words[14] = static_cast<std::uint16_t>(set.para1.umSlopeWidth >> 16);
}

void UnpackFrame(ParameterSet& set, std::uint16_t frame, const std::uint16_t* words) {
    if (frame == 0) {
        const auto fields = Para0Fields(set);
        for (std::size_t i = 0; i < fields.size(); ++i)
            *fields[i] = words[i];
        return;
    }
    const auto fields = Para1Fields(set);
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = words[i];
    set.para1.umSlope = static_cast<std::uint32_t>(words[11]) | (static_cast<std::uint32_t>(words[12]) << 16);
    set.para1.umSlopeWidth =
        static_cast<std::uint32_t>(words[13]) | (static_cast<std::uint32_t>(words[14]) << 16);
}

void Validate(ParameterSet& set, std::uint16_t maxPixel) {
    Para0& p0 = set.para0;
    Para1& p1 = set.para1;
    auto resetAbove = [](std::uint16_t& v, std::uint16_t limit, std::uint16_t replacement) {
        if (v > limit)
            v = replacement;
    };
    resetAbove(p0.power, 1000, 500);                   // 1
    resetAbove(p0.powerMode, 1, 0);                    // 2
    resetAbove(p0.analogOutMode, 3, 0);                // 3
    resetAbove(p0.polarity, 1, 1);                     // 4
    resetAbove(p0.evalMode, 4, 4);                     // 5
    resetAbove(p0.upperTolerance, maxPixel, maxPixel); // 6
    if (p0.upperTolerance == 0)
        p0.upperTolerance = 1;
    if (p0.lowerTolerance == 0) // 7
        p0.lowerTolerance = 1;
    resetAbove(p0.videoThdMode, 1, 0);     // 8
    resetAbove(p0.evalBegin, maxPixel, 1); // 9
    // An unset end becomes 256 first, so that a line shorter than 256 pixels still clamps it.
    if (p0.evalEnd == 0) // 10
        p0.evalEnd = 256;
    resetAbove(p0.evalEnd, maxPixel, maxPixel);
    resetAbove(p0.extInputMode, 5, 0);                                     // 11
    resetAbove(p0.hardwareMode, 3, 3);                                     // 12
    resetAbove(p0.average, 256, 256);                                      // 13
    resetAbove(p1.analogZoomMode, 7, 0);                                   // 14
    resetAbove(p1.rs232Mode, 4, 0);                                        // 15
    resetAbove(p1.rs232Baudrate, 4, 1);                                    // 16
    resetAbove(p1.filterType, 64, 2);                                      // 17
    resetAbove(p1.integrationTime, 20, 20);                                // 18
    p1.videoThdFix = std::clamp<std::uint16_t>(p1.videoThdFix, 10, 950);   // 19
    p1.videoThdAuto = std::clamp<std::uint16_t>(p1.videoThdAuto, 10, 950); // 20
    resetAbove(p1.toleranceMode, 60, 60);                                  // 21
    resetAbove(p1.intTriggerMode, 2, 0);                                   // 22
    resetAbove(p1.triggerPixel, maxPixel, maxPixel);                       // 23
}

void FillThresholdLine(std::uint16_t* line, int count, std::uint16_t fullScale, std::uint16_t fix) {
    const std::uint16_t level = FixedThresholdLevel(fullScale, fix);
    std::fill(line, line + std::clamp(count, 0, 1024), level);
}

} // namespace params
