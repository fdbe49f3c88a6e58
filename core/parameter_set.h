// The tool's copy of the sensor's two parameter frames, their validation and their packing into frame words.
#pragma once
#include <cstdint>

namespace params {

// Frame 0: fifteen 16-bit fields, in frame-word order.
struct Para0 {
    std::uint16_t power = 500;          // Power
    std::uint16_t powerMode = 1;        // Power-Mode
    std::uint16_t polarity = 1;         // Polarity
    std::uint16_t evalMode = 1;         // Eval-Mode
    std::uint16_t evalBegin = 1;        // Eval-Begin
    std::uint16_t evalEnd = 1024;       // Eval-End
    std::uint16_t teachValue = 512;     // Teach-Value
    std::uint16_t upperTolerance = 100; // Upper-Tolerance
    std::uint16_t lowerTolerance = 100; // Lower-Tolerance
    std::uint16_t average = 1;          // Average
    std::uint16_t extInputMode = 0;     // Ext.-Input-Mode
    std::uint16_t analogOutMode = 0;    // Analog-Out-Mode
    std::uint16_t ccdOperationMode = 0; // CCD-Operation-Mode
    std::uint16_t hardwareMode = 1;     // Hardware-Mode
    std::uint16_t videoThdMode = 0;     // Video-Thd-Mode
};

// Frame 1: eleven 16-bit fields, then two 32-bit slopes (each sent low half first).
struct Para1 {
    std::uint16_t videoThdFix = 40;    // Video-Thd-Fix
    std::uint16_t videoThdAuto = 70;   // Video-Thd-Auto
    std::uint16_t rs232Mode = 0;       // RS-232-Mode
    std::uint16_t rs232Baudrate = 1;   // RS-232-Baudrate
    std::uint16_t filterType = 0;      // Filter-Type
    std::uint16_t analogZoomMode = 0;  // Analog-Zoom-Mode
    std::uint16_t integrationTime = 0; // Integration-Time
    std::uint16_t toleranceMode = 0;   // Tolerance-Mode
    std::uint16_t intTriggerMode = 0;  // Int.-Trigger-Mode
    std::uint16_t triggerPixel = 0;    // Trigger-Pixel
    std::uint16_t digitalOutMode = 0;  // Digital-Out-Mode
    std::uint32_t umSlope = 1024;      // um-Slope, micrometres per pixel x 1024
    std::uint32_t umSlopeWidth = 1024; // um-Slope-Width
};

struct ParameterSet {
    Para0 para0;
    Para1 para1;
};

// One field of the set, whichever frame holds it: a 16-bit field of PARA0 or PARA1, or a 32-bit slope.
struct FieldRef {
    std::uint16_t Para0::*para0 = nullptr;
    std::uint16_t Para1::*para1 = nullptr;
    std::uint32_t Para1::*wide = nullptr;
};
constexpr FieldRef P0(std::uint16_t Para0::*m) {
    return {m, nullptr, nullptr};
}
constexpr FieldRef P1(std::uint16_t Para1::*m) {
    return {nullptr, m, nullptr};
}
constexpr FieldRef Wide(std::uint32_t Para1::*m) {
    return {nullptr, nullptr, m};
}
std::uint32_t ReadField(const ParameterSet& set, FieldRef field);
// A 16-bit field takes the low 16 bits of `value`.
void WriteField(ParameterSet& set, FieldRef field, std::uint32_t value);

// Copies frame 0 (frame == 0) or frame 1 (any other value) into words[0..14]; words[15] is not touched.
void PackFrame(const ParameterSet& set, std::uint16_t frame, std::uint16_t* words);
// Reverse of PackFrame: exactly 15 words are taken for either frame.
void UnpackFrame(ParameterSet& set, std::uint16_t frame, const std::uint16_t* words);

// Pulls every field back into its limits, those of the table in core/parameter_limits.h (defined there).
void Validate(ParameterSet& set, std::uint16_t maxPixel);

// The horizontal threshold line of FIXED mode: fullScale x fix / 100 in integer arithmetic.
inline std::uint16_t FixedThresholdLevel(std::uint16_t fullScale, std::uint16_t fix) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(fullScale) * fix) / 100u);
}
// Writes the fixed threshold level into line[0..count-1]; the rest keeps its values.
void FillThresholdLine(std::uint16_t* line, int count, std::uint16_t fullScale, std::uint16_t fix);

} // namespace params
