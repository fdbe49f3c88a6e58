// The main window's panel: the logo header, the page buttons, the measurement displays and graphs, the
// live-mode and parameter buttons and the status line. Its controls are still reached by the ids their form
// gives them and act through the callbacks named after them; the pages and the connection dialog lie on it.
#pragma once
#include "ui_main_panel.h"

#include <QWidget>

#include <vector>

class MainPanel : public QWidget {
    Q_OBJECT

  public:
    MainPanel();

    // The panel's controls, for the window's code and tests.
    const Ui::MainPanel& form() const { return ui_; }

  private:
    Ui::MainPanel ui_;
};
