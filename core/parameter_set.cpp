/*
 * Gives access to a parameter set by single field and by whole frame. ReadField and WriteField
 * follow whichever member pointer the FieldRef carries. PackFrame and UnpackFrame go through the
 * same pointer lists, so a field is written to and read from the same word. The slopes are not in
 * those lists and are split and joined by hand in words 11 to 14.
 */
#include "core/parameter_set.h"

#include <algorithm>
#include <array>

namespace params {

namespace {

// Pointers to the 16-bit fields of each frame in frame-word order; const-correct for reading and writing.
template <class Set> auto Para0Fields(Set& s) {
    auto& p = s.para0;
    // The position in the list is the word index, so moving or inserting an entry shifts the words
    // after it in both directions of transfer.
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

// At least one pointer must be set: a FieldRef without any falls through to the null wide pointer.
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
    // Low half first: a slope of 70000 is sent as 4464 and 1, since 1 x 65536 + 4464 = 70000.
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
    // The high word is widened before the shift; as a plain int, a word from 0x8000 up would be
    // shifted into the sign bit.
    set.para1.umSlope = static_cast<std::uint32_t>(words[11]) | (static_cast<std::uint32_t>(words[12]) << 16);
    set.para1.umSlopeWidth =
        static_cast<std::uint32_t>(words[13]) | (static_cast<std::uint32_t>(words[14]) << 16);
}

void FillThresholdLine(std::uint16_t* line, int count, std::uint16_t fullScale, std::uint16_t fix) {
    const std::uint16_t level = FixedThresholdLevel(fullScale, fix);
    // A negative count writes nothing and a larger one stops at 1024, so the buffer must hold the
    // smaller of count and 1024 entries. With full scale 1000 and fix 40 each gets 400.
    std::fill(line, line + std::clamp(count, 0, 1024), level);
}

} // namespace params
