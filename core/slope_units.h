// The slopes (micrometres per pixel x 1024) as the sensor keeps them and as the slope fields show them.
#pragma once
#include <cstdint>
#include <optional>

// Micrometres per pixel to the sensor's slope (x 1024, truncated toward zero); none when the value is
// negative, not a number, or does not fit in 32 bits.
std::optional<std::uint32_t> SlopeFromMicrometres(double micrometresPerPixel);
// The micrometres per pixel a slope stands for; exact, as slope / 1024 has ten binary places.
double SlopeToMicrometres(std::uint32_t slope);
