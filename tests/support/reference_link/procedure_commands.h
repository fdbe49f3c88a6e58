// The sensor procedures' exchanges: teach, reset of the held extremes, the width calibration's three
// commands and the objective type. Each sends one command frame and waits up to 1.5 s for a generic reply;
// run and record replies do not end the wait. The caller shows what came of it.
#pragma once
#include <cstdint>
#include <optional>

#include "core/slope_words.h"

// Shown on the StatusLine as soon as the whole frame is written, before any reply (nullptr: nothing).
using WrittenText = const char*;

// CMD_TEACH with the 15 words of frame 0; true when the sensor replied.
bool SendTeachCommand(const std::uint16_t* para0Words, WrittenText written);
// CMD_RESET_MAXMIN with FrameWords as they stand; true when the sensor replied.
bool SendResetExtremesCommand(WrittenText written);

enum CalibrationArgument : std::uint16_t {
    CALIBRATION_EXIT = 0,
    CALIBRATION_START = 1,
    CALIBRATION_SAVE = 2
};
// CMD_CALIBRATION. Saving sends `slopes` in data words 0-3 and zeros in the rest; starting and leaving
// send FrameWords as they stand. The slopes the sensor now holds, or none when it did not reply in time.
std::optional<CalibrationSlopes> SendCalibrationCommand(CalibrationArgument argument,
                                                        const CalibrationSlopes& slopes = {},
                                                        WrittenText written = nullptr);
// CMD_OBJECTIVE with the objective type as argument and FrameWords as they stand; true when it replied.
bool SendObjectiveCommand(std::uint16_t objectiveType);
