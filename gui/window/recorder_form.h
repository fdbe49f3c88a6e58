// The controls of the recorder page (RecorderPanel), for the code that shows the parameters among them.
#pragma once
#include "ui_recorder_panel.h"

struct Window;

const Ui::RecorderPanel& RecorderForm(Window& w);
