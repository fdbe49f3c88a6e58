// The main window's panel: the logo header, the page buttons, the measurement displays and graphs, the
// live-mode and parameter buttons and the status line; the pages and the connection dialog lie on it. Its
// buttons and inputs are wired here; the window's code shows the displays and graphs through the form.
#pragma once
#include "ui_main_panel.h"

#include <QWidget>

#include <vector>

struct Window;

class MainPanel : public QWidget {
    Q_OBJECT

  public:
    explicit MainPanel(Window& window);
    // Connects the user's actions on the panel's controls to their slots; the window calls it once every
    // panel is made.
    void wireUserActions();

    // The panel's controls, for the window's code and tests.
    const Ui::MainPanel& form() const { return ui_; }
    // The controls it wires itself, which get help, key activation and a place in the keyboard order from
    // the window, and its displays and graphs, which get their names, focus and help there.
    std::vector<QWidget*> controls() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing asks the window to close once what runs has ended.
    void closeEvent(QCloseEvent* event) override;
    // The roll graph gets its traces again.
    void resizeEvent(QResizeEvent* event) override;
    // A right double-click on the background gives the window its design size again, centred.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    Window& window_;
    Ui::MainPanel ui_;
};
