// The PARA 1 page: the evaluation mode, the average and the outputs' polarity, the tolerance mode and limits,
// the internal trigger and the analog output. A choice that other controls depend on dims or enables them at
// once; a tolerance limit typed in is corrected to what the set point allows.
#pragma once
#include "ui_evaluation_page.h"

#include <QWidget>

#include <vector>

struct Window;

class EvaluationPage : public QWidget {
    Q_OBJECT

  public:
    explicit EvaluationPage(Window& window);
    // Connects the user's actions on the panel's controls to their slots; the window calls it once every
    // panel is made.
    void wireUserActions();

    // The page's controls, for the window's code and tests.
    const Ui::EvaluationPage& form() const { return ui_; }
    // The controls that get help, key activation and a place in the keyboard order from the window.
    std::vector<QWidget*> controls() const;

  private:
    void toleranceModeChosen();
    void upperToleranceEntered();
    void lowerToleranceEntered();

    Window& window_;
    Ui::EvaluationPage ui_;
};
