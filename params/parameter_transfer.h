// Moving the ParameterSet between the tool and the sensor, one frame per transaction, and gathering the
// parameter controls into it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Reads the parameter controls into the ParameterSet (no validation) and refreshes the fixed threshold line.
// Returns false, with the ParameterSet unchanged, when a slope field holds a value that does not fit.
bool CollectParameters();
// Fetches frame `frame` from RAM or EEPROM; after frame 1 (and for FILE) shows the set in the controls.
void ReadParameterFrame(int target, std::uint16_t frame);
// Sends frame `frame` to EEPROM (target 2) or RAM (anything else).
void WriteParameterFrame(int target, std::uint16_t frame);

// Micrometres per pixel to the sensor's slope (x 1024, truncated toward zero); none when the value is
// negative, not a number, or does not fit in 32 bits.
std::optional<std::uint32_t> SlopeFromMicrometres(double micrometresPerPixel);
// The micrometres per pixel a slope stands for; exact, as slope / 1024 has ten binary places.
double SlopeToMicrometres(std::uint32_t slope);
// The slope a slope field gives: `shown`, the slope it was last set to, word for word while the field still
// shows it; otherwise the field's reading converted.
std::optional<std::uint32_t> SlopeFromField(double fieldValue, std::uint32_t shown);
