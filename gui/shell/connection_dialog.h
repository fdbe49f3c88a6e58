// The connection dialog: port, baud rate and communication type, connection attempts, the sensor's
// baud-rate change, ACCEPT and DISCARD. It calls the link and shows what comes back.
#pragma once
#include "ui_connection_dialog.h"

#include <QWidget>

#include <vector>

struct Window;

class ConnectionSettingsDialog : public QWidget {
    Q_OBJECT

  public:
    explicit ConnectionSettingsDialog(Window& window);
    // Connects the user's actions on the panel's controls to their slots; the window calls it once every
    // panel is made.
    void wireUserActions();

    // The dialog's controls, for the window's code and tests.
    const Ui::ConnectionDialog& form() const { return ui_; }
    // The controls that get help, key activation and a place in the keyboard order from the window.
    std::vector<QWidget*> controls() const;

  private:
    Window& window_;
    Ui::ConnectionDialog ui_;
};

// The release of the main window's CONNECT toggle, which the click turned on or (while the dialog is open)
// off: opens the dialog, and keeps the toggle on while it is open.
void OpenConnectionDialog(Window& w, bool turnedOn);
