// The controls of the two parameter pages (PARA 1 and PARA 2), for the code that shows the parameter set and
// the live values in them. The pages themselves are EvaluationPage and SignalPage.
#pragma once
#include "ui_evaluation_page.h"
#include "ui_signal_page.h"

struct Window;

const Ui::EvaluationPage& EvaluationForm(Window& w);
const Ui::SignalPage& SignalForm(Window& w);
