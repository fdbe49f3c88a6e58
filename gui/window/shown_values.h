// The numbers the parameter controls show, as the window keeps them (shown_parameters.h reads and writes
// them).
#pragma once
#include <array>
#include <cstddef>

inline constexpr std::size_t kParameterBindingCount = 25;

struct ShownParameters {
    // One per binding of ParameterBindings(), in its order: the number the control shows (micrometres for a
    // slope).
    std::array<double, kParameterBindingCount> values{};
    // The power slider is dimmed: it shows the power the sensor sets, which is not the user's.
    bool powerSliderDimmed = false;
};
