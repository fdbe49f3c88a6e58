// Moving the ParameterSet between the tool and the sensor, one frame per transaction, and gathering the
// parameter controls into it.
#pragma once
#include "core/parameter_set.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

struct Window;

// Reads the parameter controls into the ParameterSet (no validation) and refreshes the fixed threshold line.
// Returns false, with the ParameterSet unchanged, when a slope field holds a value that does not fit.
bool CollectParameters(Window& w);
// The pages no longer show a parameter file's set (they took one from the sensor).
void ForgetPagesFile(Window& w);
// Shows the set just read in the controls, with the video graph where the set asks for it.
QCoro::Task<> ShowParameterSetRead(Window& w);
// One frame read on the open port's link from RAM or EEPROM (for FILE: the set shown again) is taken into
// the set and, after frame 1 (and for FILE), shown in the controls.
QCoro::Task<> FetchParameterFrameFromSensor(Window& w, int target, std::uint16_t frame);
// Both frames, through the model's transfer (frame 0, a pause of `pauseSeconds` of the tool's, frame 1),
// each frame's outcome on the StatusLine as it comes; a read's set is shown once frame 1 came.
QCoro::Task<> ReadBothFramesFromSensor(Window& w, int target, double pauseSeconds);
// The write writes the set (or `set`) and, once both frames were answered, reads them back and says on the
// StatusLine whether the sensor holds what was sent.
QCoro::Task<> WriteBothFramesToSensor(Window& w, int target, double pauseSeconds);
QCoro::Task<> WriteBothFramesToSensor(Window& w, int target, params::ParameterSet set, double pauseSeconds);
// Both EEPROM frames for a comparison, leaving the set as it is: what the sensor's EEPROM holds, or none
// (said on the StatusLine) when a frame did not come.
QCoro::Task<std::optional<params::ParameterSet>> ReadEepromForCompare(Window& w, double pauseSeconds);
