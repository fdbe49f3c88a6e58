// What the width calibration needs of the calibration page: the nominal width the user entered, and the
// places that show the width factor and the measured width (the slopes are parameters, whose fields the
// window keeps; the states of the page's controls are set with the window's others, control_states.h). The
// page implements it; the calibration knows no widgets.
#pragma once
#include "core/procedure_math.h"

#include <cstdint>

struct Window;

class CalibrationView {
  public:
    virtual std::uint16_t nominalWidth() const = 0;
    virtual void showWidthFactor(double factor) = 0;
    // The width measured while the calibration runs (shown only while the step box is on).
    virtual void showMeasuredWidth(int width) = 0;

  protected:
    ~CalibrationView() = default;
};

// The calibration page of `w`.
CalibrationView& CalibrationViewOf(Window& w);
