// The sensor's RS-232 transfer mode on the recorder panel: the recorder controls that fit the chosen mode
// and the IN0 function it needs.
#pragma once
#include <cstdint>
#include <optional>

// What a user's choice of transfer mode does, by firmware version.
struct TransferModeRule {
    bool timingDimmed = false;   // increment time and sample count
    bool recorderDimmed = false; // START, file selection, recorder stop and file name
    bool in0Trigger = false; // IN0 becomes the edge trigger (1); otherwise it shows the parameter set's value
};

// The rule for `mode` with `firmwareVersion` (version times 100); nothing for a mode the firmware does
// not offer, which leaves every control as it is.
std::optional<TransferModeRule> TransferModeRuleFor(std::uint16_t firmwareVersion, std::uint16_t mode);
