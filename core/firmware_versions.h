// Firmware versions (version x 100) at which the sensor's behaviour changes for the tool.
#pragma once
#include <cstdint>

// The range of firmware this tool works with; older and newer sensors are refused.
constexpr std::uint16_t kFirmwareOldestSupported = 310;
constexpr std::uint16_t kFirmwareNewestSupported = 318;
// From here on the sensor can switch between its threshold curves.
constexpr std::uint16_t kFirmwareCurveSwitch = 311;
// From here on: dynamic power control (and its live power level), the tolerance mode, the exposure time and
// the IN0-triggered transfer modes.
constexpr std::uint16_t kFirmwarePowerControl = 314;
// From here on: the internal trigger.
constexpr std::uint16_t kFirmwareInternalTrigger = 316;
