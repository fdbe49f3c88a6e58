/*
 * Sorts sensors by firmware text prefix and by version range, as two independent, stateless
 * checks.
 */
#include "core/firmware_text.h"

#include "core/firmware_versions.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the very start.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

SensorKind ClassifyFirmwareText(const std::string& firmwareText) {
    if (StartsWith(firmwareText, "KORVA-QZ") || StartsWith(firmwareText, "KORVA-DUO"))
        return SensorKind::Supported;
    if (StartsWith(firmwareText, "KORVA-MX"))
        return SensorKind::OtherMx;
    if (StartsWith(firmwareText, "KORVA-PY"))
        return SensorKind::OtherPy;
    return SensorKind::Unknown;
}

FirmwareSupport SupportOfFirmware(std::uint16_t firmwareVersion) {
    // Both bounds belong to the range: 310 and 318 pass, 309 is TooOld.
    if (firmwareVersion < kFirmwareOldestSupported)
        return FirmwareSupport::TooOld;
    if (firmwareVersion > kFirmwareNewestSupported)
        return FirmwareSupport::TooNew;
    return FirmwareSupport::Supported;
}
