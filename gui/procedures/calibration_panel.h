// The calibration page: the width calibration's steps (activate, ACCEPT, SAVE, EXIT), the slopes, the CCD
// operation mode, the evaluation graph's range reset, and the objective type of camera models (its selector
// and change button shown by a right double-click on the model text).
#pragma once
#include "gui/window/calibration_view.h"
#include "ui_calibration_panel.h"

#include <QWidget>

#include <vector>

struct Window;

class CalibrationPanel : public QWidget, public CalibrationView {
    Q_OBJECT

  public:
    explicit CalibrationPanel(Window& window);
    // Connects the user's actions on the panel's controls to their slots; the window calls it once every
    // panel is made.
    void wireUserActions();

    // The page's controls, for the window's code and tests.
    const Ui::CalibrationPanel& form() const { return ui_; }
    // The controls that get help, key activation and a place in the keyboard order from the window.
    std::vector<QWidget*> controls() const;

    // The width calibration's view of the page.
    std::uint16_t nominalWidth() const override;
    void showWidthFactor(double factor) override;
    void showMeasuredWidth(int width) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void toggleObjectiveControls();

    Window& window_;
    Ui::CalibrationPanel ui_;
};
