// The controls of the calibration page (CalibrationPanel), for the code that shows the parameters among them.
#pragma once
#include "ui_calibration_panel.h"

struct Window;

const Ui::CalibrationPanel& CalibrationForm(Window& w);
