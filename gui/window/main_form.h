// The controls of the main window's panel (MainPanel) that are its typed members, for the code that shows
// their state.
#pragma once
#include "ui_main_panel.h"

struct Window;

const Ui::MainPanel& MainForm(Window& w);
