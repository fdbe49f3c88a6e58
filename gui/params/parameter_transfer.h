// Moving the ParameterSet between the tool and the sensor, one frame per transaction, and gathering the
// parameter controls into it.
#pragma once
#include <qcoro/qcorotask.h>

#include <cstdint>

struct Window;

// Reads the parameter controls into the ParameterSet (no validation) and refreshes the fixed threshold line.
// Returns false, with the ParameterSet unchanged, when a slope field holds a value that does not fit.
bool CollectParameters(Window& w);
// Shows the set just read in the controls, with the video graph where the set asks for it.
QCoro::Task<> ShowParameterSetRead(Window& w);
// The same as operations on the open port's link: a frame read from RAM or EEPROM is taken into the set and,
// after frame 1 (and for FILE), shown in the controls; a frame written reports its outcome.
QCoro::Task<> FetchParameterFrameFromSensor(Window& w, int target, std::uint16_t frame);
QCoro::Task<> SendParameterFrameToSensor(Window& w, int target, std::uint16_t frame);
