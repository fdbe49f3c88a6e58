// Both slopes as the calibration command and its reply carry them: data words 0/1 the slope, 2/3 the width
// slope, each low half first.
#pragma once
#include <cstdint>

struct CalibrationSlopes {
    std::uint32_t slope = 0;      // um-Slope, micrometres per pixel x 1024
    std::uint32_t widthSlope = 0; // um-Slope-Width
    bool operator==(const CalibrationSlopes&) const = default;
};

// Writes words[0..3]; the other words are left alone.
inline void PutSlopeWords(const CalibrationSlopes& slopes, std::uint16_t* words) {
    words[0] = static_cast<std::uint16_t>(slopes.slope & 0xFFFFu);
    words[1] = static_cast<std::uint16_t>(slopes.slope >> 16);
    words[2] = static_cast<std::uint16_t>(slopes.widthSlope & 0xFFFFu);
    words[3] = static_cast<std::uint16_t>(slopes.widthSlope >> 16);
}

inline CalibrationSlopes SlopesFromWords(const std::uint16_t* words) {
    return {static_cast<std::uint32_t>(words[0]) | (static_cast<std::uint32_t>(words[1]) << 16),
            static_cast<std::uint32_t>(words[2]) | (static_cast<std::uint32_t>(words[3]) << 16)};
}
