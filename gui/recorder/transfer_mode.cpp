#include "gui/recorder/transfer_mode.h"

#include "core/firmware_versions.h"

std::optional<TransferModeRule> TransferModeRuleFor(std::uint16_t firmwareVersion, std::uint16_t mode) {
    const bool newFirmware = firmwareVersion >= kFirmwarePowerControl;
    switch (mode) {
    case 0: // static: the recorder can be used
        return TransferModeRule{};
    case 1: // one transfer per IN0 edge: recorded, but not timed
        return TransferModeRule{.timingDimmed = true, .in0Trigger = true};
    case 2: // older firmware: continuous; newer: 3-byte transfer on an IN0 edge
        return TransferModeRule{.timingDimmed = true, .recorderDimmed = true, .in0Trigger = newFirmware};
    case 3: // continuous 3-byte transfer, newer firmware only
        if (!newFirmware)
            return std::nullopt;
        return TransferModeRule{.timingDimmed = true, .recorderDimmed = true};
    default:
        return std::nullopt;
    }
}
