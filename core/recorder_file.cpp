/*
 * Produces the text of a recorder file and the figures for planning a recording. HeaderText writes
 * the head, ending in the column titles, and SampleLine one tab-separated line per sample, both
 * with CR LF line ends. Numbers go through std::to_chars, so the user's locale cannot change the
 * decimal point. PlanFor and the two previews work out increment, count and expected duration,
 * which SplitDuration breaks into days, hours, minutes and seconds.
 */
#include "core/recorder_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace recorder {

namespace {

constexpr const char* kEol = "\r\n";
// A single byte, so the header is not valid UTF-8 and has to be read as ISO 8859-1.
constexpr char kMicro = '\xB5'; // the micro sign in ISO 8859-1

template <typename T> std::string IntText(T value) {
    // Large enough for any 64-bit integer with its sign.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Pads 7 to "07"; longer numbers are not cut.
std::string TwoDigits(int value) {
    std::string s = IntText(value);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

std::string WithRecorderExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // A name that is nothing but ".dat" has no stem and gets the extension added; "A.DAT" is
    // returned unchanged.
    if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".dat")
            return path;
    }
    return path + ".dat";
}

std::string DecimalText(double value) {
    char buf[512];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Separate from the double version because a float 0.1 widened to double would be written with its
// rounding error.
std::string DecimalText(float value) {
    char buf[128];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string DateText(int year, int month, int day) {
    return TwoDigits(month) + "-" + TwoDigits(day) + "-" + IntText(year);
}

std::string TimeText(int hours, int minutes, int seconds) {
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

std::string HeaderText(const HeaderInfo& info) {
    // Mode 1 ignores the increment and count in info and writes 0 and the fixed triggered count.
    const bool triggered = info.mode == 1;
    const double increment = triggered ? 0.0 : info.increment;
    const std::uint16_t count = triggered ? kTriggeredSampleCount : info.sampleCount;
    // Slopes are stored times 1024: 1536 is written as 1.5.
    const float slopeWidth = static_cast<float>(info.umSlopeWidth) / 1024.0f;
    const float slope = static_cast<float>(info.umSlope) / 1024.0f;

    std::string text;
    text += "Date:\t" + info.date + kEol;
    text += "Time:\t" + info.time + kEol;
    text += "Time-Increment[s]:\t" + DecimalText(increment) + kEol;
    text += "Number of Samples:\t" + IntText(count) + kEol;
    text += std::string("Slope-Value WIDTH-meas.[") + kMicro + "m/pixel]:\t" + DecimalText(slopeWidth) + kEol;
    text += std::string("Slope-Value [") + kMicro + "m/pixel]:\t\t\t" + DecimalText(slope) + kEol;
    switch (info.mode) {
    case 2:
        text += "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\r\n";
        break;
    case 3:
        text += std::string("M-VAL[") + kMicro + "m]\tM-VALUE\tEDGES\r\n";
        break;
    default:
        text += "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[um]\r\n";
        break;
    }
    return text;
}

std::string SampleLine(const RecordSample& s, bool widthLine) {
    std::string line;
    if (widthLine) {
        // The width line reads the words as signed, so 65535 is written as -1; the other format
        // below writes 65535.
        for (std::uint16_t field : {s.measValue, s.leftEdge, s.rightEdge, s.edgeCount})
            line += IntText(static_cast<std::int16_t>(field)) + "\t";
        // A raw length of 1536000 gives 1.5, written with six decimals as 1.500000.
        const float mm = static_cast<float>(static_cast<double>(s.measLength) / 1024000.0);
        char buf[64];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mm, std::chars_format::fixed, 6);
        line.append(buf, ec == std::errc() ? end : buf);
    } else {
        for (std::uint16_t field : {s.measValue, s.leftEdge, s.rightEdge, s.edgeCount})
            line += IntText(field) + "\t";
        // The length is written as a signed 32-bit number, so 0xFFFFFFFF appears as -1.
        line += IntText(static_cast<std::int32_t>(s.measLength));
    }
    line += kEol;
    return line;
}

// Only mode 0 uses the caller's increment and count; other modes get the fixed triggered pair.
RecordingPlan PlanFor(std::uint16_t mode, double increment, std::uint16_t sampleCount) {
    if (mode == 0)
        return {increment, sampleCount};
    return {kTriggeredIncrement, kTriggeredSampleCount};
}

// Takes out the largest unit first and passes on the rest: 93784 s is 1 day, 2 h, 3 min and 4 s.
// Negative input counts as 0.
Duration SplitDuration(std::int32_t seconds) {
    Duration d;
    std::int32_t s = seconds < 0 ? 0 : seconds;
    const std::int32_t days = s / 86400;
    s -= days * 86400;
    const std::int32_t hours = s / 3600;
    s -= hours * 3600;
    const std::int32_t minutes = s / 60;
    d.days = static_cast<std::uint16_t>(days);
    d.hours = static_cast<std::uint16_t>(hours);
    d.minutes = static_cast<std::uint16_t>(minutes);
    d.seconds = static_cast<std::uint16_t>(s - minutes * 60);
    return d;
}

namespace {

std::int32_t PlannedSeconds(std::uint16_t sampleCount, double increment) {
    // Part seconds are dropped: 3 samples at 0.5 s give 1.
    const double total = std::trunc(static_cast<double>(sampleCount) * increment);
    if (!(total >= 0.0)) // negative or not a number
        return 0;
    // Capped before the cast, because converting a double outside the int32 range is undefined.
    return total > 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(total);
}

} // namespace

std::optional<std::int32_t> PreviewAfterCountChange(std::uint16_t sampleCount, double increment) {
    // No preview from this count on; the increment is not tested here, as the other preview does
    // that.
    if (sampleCount >= kPreviewMaxSampleCount)
        return std::nullopt;
    return PlannedSeconds(sampleCount, increment);
}

std::optional<std::int32_t> PreviewAfterIncrementChange(std::uint16_t sampleCount, double increment) {
    // Written as a negation so that an increment that is not a number gives no preview either.
    if (!(increment < kPreviewMaxIncrement))
        return std::nullopt;
    return PlannedSeconds(sampleCount, increment);
}

} // namespace recorder
