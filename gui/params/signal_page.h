// The PARA 2 page: the light source (power, power mode, exposure), the video signal (threshold mode, filter,
// the threshold slider, the AUTO curve and its saving), and the sensor's housing controls, external input,
// set point and TEACH.
#pragma once
#include "ui_signal_page.h"

#include <QWidget>

#include <vector>

struct Window;

class SignalPage : public QWidget {
    Q_OBJECT

  public:
    explicit SignalPage(Window& window);
    // Connects the user's actions on the panel's controls to their slots; the window calls it once every
    // panel is made.
    void wireUserActions();

    // The page's controls, for the window's code and tests.
    const Ui::SignalPage& form() const { return ui_; }
    // The controls that get help, key activation and a place in the keyboard order from the window.
    std::vector<QWidget*> controls() const;

  private:
    void teachValueEntered();
    void videoThresholdChanged();

    Window& window_;
    Ui::SignalPage ui_;
};
