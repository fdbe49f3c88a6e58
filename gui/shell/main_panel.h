// The main window's panel: the logo header, the page buttons, the measurement displays and graphs, the
// live-mode and parameter buttons and the status line; the pages and the connection dialog lie on it. SEND,
// GET and the memory they use are wired here, and the window's code shows the displays and graphs through
// the form; the other controls are still reached by the ids their form gives them and act through the
// callbacks named after them.
#pragma once
#include "ui_main_panel.h"

#include <QWidget>

#include <vector>

struct Window;

class MainPanel : public QWidget {
    Q_OBJECT

  public:
    explicit MainPanel(Window& window);

    // The panel's controls, for the window's code and tests.
    const Ui::MainPanel& form() const { return ui_; }
    // The controls it wires itself, which get help, key activation and a place in the keyboard order from
    // the window, and its displays and graphs, which get their names, focus and help there.
    std::vector<QWidget*> controls() const;

  private:
    void wireUserActions();

    Window& window_;
    Ui::MainPanel ui_;
};
