// The sensor models the tool knows: from the hardware-information reply to the texts, lists, ranges and
// scales the user interface takes for that model. Pure data and computation; the shell applies the result.
#pragma once
#include "core/profile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace profiles {

// Fields of the hardware-information reply (words w1..w12 of the raw frame).
struct HardwareInfo {
    std::uint16_t replyCode = 0;           // w1, 10 for a valid reply
    std::uint16_t family = 0;              // w2
    std::uint16_t maxPixel = 0;            // w6
    std::uint16_t rangeWord = 0;           // w7
    std::uint16_t firmwareVersion = 0;     // w10
    std::uint16_t modelCode = 0;           // w11
    std::uint16_t scaleWord = 0;           // w12
    std::array<std::uint16_t, 13> words{}; // w0..w12 as received
};

// Reads w0..w12 of a raw 36-byte reply.
HardwareInfo ParseHardwareReply(const std::uint8_t* frame);

// Why a hardware-information reply cannot be the sensor's, or nothing when it can: a reply not aligned on its
// words (stray bytes before it on a noisy line: no sync word in w0), another reply code than 10, or a family
// no profile knows. Its fields are then no facts about the sensor.
std::optional<std::string> HardwareReplyFault(const HardwareInfo& info);

// Step between the 256 video points for a pixel count; 0 when the count is not in the table.
int VideoPointStep(std::uint16_t maxPixel);

// A control setting a profile may change; unset members leave the control as it is.
struct ControlSetting {
    std::optional<int> value;
    std::optional<bool> dimmed;
    std::optional<int> minimum;
};

// Everything one hardware-information reply changes.
struct Profile {
    // Common settings
    double videoAxisMax = 0;    // VideoGraph x axis 1 .. this
    std::uint16_t maxPixel = 0; // corrected to 1024 when the pixel count is unknown
    int pointStep = 4;          // step of the first 256 positions
    // Profile row
    std::optional<std::array<std::string, 4>> infoBox;
    std::optional<int> objective;    // objective-type selector value
    std::optional<int> lengthDigits; // digits of the length display
    // Group
    std::vector<std::string> extInputItems; // Ext.-Input-Mode labels, item i has value i
    std::vector<std::string> rs232Items;    // RS-232 mode labels, values 0..3
    ControlSetting hardwareMode;
    ControlSetting powerMode;
    ControlSetting integrationTime;
    ControlSetting curveSwitch;
    std::optional<int> toleranceDigits;
    std::optional<std::uint16_t> lengthResolutionCode;
    bool lamp2Dimmed = false;
    bool internalTriggerDimmed = false; // Int.-Trigger-Mode, Trigger-Pixel and main-panel control 21
    bool ccdSwitchDimmed = false;
    // Tail
    std::optional<std::uint16_t> evalWindowMin;
    std::optional<std::uint16_t> evalWindowMax;
    std::uint16_t videoFullScale = 0;
    std::uint16_t videoPointCount = 256;
    int familyPointStep = 0; // 16 for the 512 points of family 2, else 0 (positions from pointStep)
    bool sendEnabled = false;
};

// The profile for a valid reply. `lengthResolutionCode` is the code in force before this reply: profiles
// that do not set one keep it, and it decides the evaluation limits of the tail.
Profile SelectProfile(const HardwareInfo& info, std::uint16_t lengthResolutionCode);

// The words of a hardware reply, and what they say of the sensor, into its bounds and scales.
void TakeHardwareWords(ProfileState& state, const HardwareInfo& info);
// What a profile sets of the sensor's bounds and scales (the panels take the rest of it).
void TakeProfile(ProfileState& state, const Profile& p);

} // namespace profiles
