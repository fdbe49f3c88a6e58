// The recorder file's text: the seven header lines, the two forms of a sample line, the sample decoded from a
// record reply, and the small computations of the recorder panel (recording plan, duration split and
// preview). Plain C++, no locale: numbers always carry a decimal point.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/record_sample.h"

namespace recorder {

// ModelCode of the width-measuring line, whose files carry signed fields and M-VAL in millimetres.
constexpr std::uint16_t kWidthLineModelCode = 10522;
// What a recording in a mode other than 0 uses instead of the panel's controls.
constexpr double kTriggeredIncrement = 0.1;
constexpr std::uint16_t kTriggeredSampleCount = 32000;
// Duration previews are shown below these bounds only.
constexpr std::uint16_t kPreviewMaxSampleCount = 32000;
constexpr double kPreviewMaxIncrement = 3600.0;

// What the header states.
struct HeaderInfo {
    std::string date; // MM-DD-YYYY
    std::string time; // HH:MM:SS
    std::uint16_t mode = 0;
    double increment = 0.0;        // the increment-time control
    std::uint16_t sampleCount = 0; // the sample-count control
    std::uint32_t umSlope = 1024;
    std::uint32_t umSlopeWidth = 1024;
};

// The seven header lines, ISO 8859-1, CR LF. Mode 1 states increment 0 and 32000 samples.
std::string HeaderText(const HeaderInfo& info);
// One sample line, CR LF: the width line (signed 16-bit fields, M-VAL / 1024000 with six decimals) or the
// integer line (unsigned 16-bit fields, M-VAL as a signed 32-bit number).
std::string SampleLine(const RecordSample& sample, bool widthLine);
inline bool IsWidthLine(std::uint16_t modelCode) {
    return modelCode == kWidthLineModelCode;
}

// The chosen recorder file with the ".dat" type: a name that does not end in it (in any letter case) gets it.
std::string WithRecorderExtension(const std::string& path);

// Decimal text without exponent and without the locale: the shortest text that reads back as `value`.
std::string DecimalText(double value);
std::string DecimalText(float value);
// "MM-DD-YYYY" and "HH:MM:SS".
std::string DateText(int year, int month, int day);
std::string TimeText(int hours, int minutes, int seconds);

// Increment and sample count a recording in `mode` runs with.
struct RecordingPlan {
    double increment = 0.0;
    std::uint16_t sampleCount = 0;
};
RecordingPlan PlanFor(std::uint16_t mode, double increment, std::uint16_t sampleCount);

// A whole number of seconds split into the four duration fields.
struct Duration {
    std::uint16_t days = 0;
    std::uint16_t hours = 0;
    std::uint16_t minutes = 0;
    std::uint16_t seconds = 0;
};
Duration SplitDuration(std::int32_t seconds);
// The planned duration trunc(count x increment), when the sample count (after a change of the count) or the
// increment (after a change of the increment) is below its preview bound; nothing otherwise.
std::optional<std::int32_t> PreviewAfterCountChange(std::uint16_t sampleCount, double increment);
std::optional<std::int32_t> PreviewAfterIncrementChange(std::uint16_t sampleCount, double increment);

} // namespace recorder
