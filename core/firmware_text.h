// What the sensor's firmware text and firmware version say about the sensor on the line: whether the tool
// serves it, and the reason it gives when it does not.
#pragma once
#include <cstdint>
#include <string>

// What the beginning of the firmware text names.
enum class SensorKind { Supported, OtherMx, OtherPy, Unknown };
SensorKind ClassifyFirmwareText(const std::string& firmwareText);

// Where a firmware version (x 100) lies against the range the tool works with.
enum class FirmwareSupport { Supported, TooOld, TooNew };
FirmwareSupport SupportOfFirmware(std::uint16_t firmwareVersion);
