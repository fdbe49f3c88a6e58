#include "core/control_rules.h"

#include "core/firmware_versions.h"

namespace rules {

namespace {

bool HardwareModeLocksTolerances(std::uint16_t hardwareMode) {
    return hardwareMode == 1 || hardwareMode == 3;
}

// FIXED dims the save button and the curve selector; AUTO enables the button, and the curve selector where
// the firmware has one (older firmware leaves it as it is).
void ThresholdModeRules(const Modes& m, std::uint16_t firmware, DependentControls& d) {
    if (m.videoThdMode == 0) {
        d.saveThresholdDimmed = true;
        d.curveSwitchDimmed = true;
    } else {
        d.saveThresholdDimmed = false;
        if (firmware >= kFirmwareCurveSwitch)
            d.curveSwitchDimmed = false;
    }
}

} // namespace

bool PowerIsLive(std::uint16_t powerMode, std::uint16_t firmware) {
    return powerMode == 1 && firmware >= kFirmwarePowerControl;
}

DependentControls DecideDependentControls(Trigger trigger, const Modes& m, std::uint16_t firmware) {
    DependentControls d;
    const bool internalTrigger = firmware >= kFirmwareInternalTrigger;
    switch (trigger) {
    case Trigger::StartUp:
        d.extInputDimmed = false;
        d.toleranceInputsDimmed = m.toleranceMode > 0;
        d.analogGroupVisible = m.analogOutMode > 0;
        ThresholdModeRules(m, firmware, d);
        d.powerSliderDimmed = PowerIsLive(m.powerMode, firmware);
        d.triggerPixelDimmed = m.intTriggerMode == 0 || !internalTrigger;
        d.intTriggerDimmed = !internalTrigger;
        d.incrementTimeDimmed = m.rs232Mode != 0;
        break;
    case Trigger::SetRead:
        // AUTO: the sensor's threshold curve is fetched and shown before the set.
        if (m.videoThdMode == 1)
            d.videoGraphShown = true;
        break;
    case Trigger::ShowSet:
        ThresholdModeRules(m, firmware, d);
        d.powerSliderDimmed = PowerIsLive(m.powerMode, firmware);
        d.showOldFirmwareValues = firmware < kFirmwarePowerControl;
        d.triggerPixelDimmed = m.intTriggerMode == 0 || !internalTrigger;
        if (!internalTrigger)
            d.intTriggerDimmed = true;
        // The tolerance mode has the last word on the tolerance inputs; the hardware mode dims them only
        // when the user picks it. Old firmware shows Tolerance-Mode 0.
        d.toleranceInputsDimmed = !d.showOldFirmwareValues && m.toleranceMode > 0;
        d.toleranceModeDimmed = false;
        d.analogGroupVisible = m.analogOutMode > 0;
        d.incrementTimeDimmed = m.rs232Mode != 0;
        break;
    case Trigger::ToleranceModeChosen:
        d.toleranceInputsDimmed = m.toleranceMode > 0;
        break;
    case Trigger::HardwareModeChosen:
        d.toleranceInputsDimmed = HardwareModeLocksTolerances(m.hardwareMode);
        break;
    case Trigger::IntTriggerChosen:
        d.triggerPixelDimmed = m.intTriggerMode == 0;
        break;
    case Trigger::PowerModeChosen:
        d.powerSliderDimmed = PowerIsLive(m.powerMode, firmware);
        break;
    case Trigger::AnalogModeChosen:
        d.analogGroupVisible = m.analogOutMode > 0;
        break;
    case Trigger::ThresholdModeChosen:
        ThresholdModeRules(m, firmware, d);
        break;
    }
    return d;
}

SensorControls DecideSensorControls(Connection connection, Activity activity) {
    const bool identified = connection == Connection::Identified;
    SensorControls d;
    d.run = d.video = d.reset = d.teach = !identified;
    d.send = d.get = connection == Connection::Refused;
    switch (activity) {
    case Activity::Idle:
        break;
    case Activity::RunMode: // teach, reset and SEND take their turn between run requests
        d.run = d.video = d.get = true;
        break;
    case Activity::VideoMode: // nothing may cut into a block read
        d.run = d.video = d.get = d.teach = d.reset = true;
        break;
    case Activity::Recording:
        d.run = d.video = d.teach = true;
        break;
    }
    return d;
}

LivePanel DecideLivePanel(Activity activity, std::uint16_t videoThdMode) {
    LivePanel d;
    switch (activity) {
    case Activity::RunMode:
    case Activity::VideoMode: {
        const bool video = activity == Activity::VideoMode;
        d.rollGraphShown = !video;
        d.videoGraphShown = video;
        d.spareGraphShown = false;
        d.zoomShown = !video;
        d.rawShown = video;
        break;
    }
    case Activity::Idle:
    case Activity::Recording:
        d.saveThresholdDimmed = videoThdMode == 0;
        break;
    }
    return d;
}

std::optional<TransferModeRule> DecideTransferMode(std::uint16_t firmwareVersion, std::uint16_t mode) {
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

} // namespace rules
