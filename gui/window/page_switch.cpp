/*
 * Switches pages through a table that pairs each button with its page and panel. A press only lets
 * the other buttons go and leaves the panels alone; ShowPage settles both.
 */
#include "gui/window/page_switch.h"
#include "gui/window/window.h"

#include "gui/toolkit/toolkit.h"
#include "gui/window/main_form.h"
#include "gui/window/shell_state.h"

#include <array>

namespace {

struct PageButton {
    QAbstractButton* button;
    Page page;
    // A member pointer, so the panel is read from the shell state when it is used.
    QWidget* ShellState::*panel;
};

std::array<PageButton, 4> PageButtons(Window& w) {
    const Ui::MainPanel& form = MainForm(w);
    return {{{form.evaluationPageButton, Page::Evaluation, &ShellState::paraPanel1},
             {form.signalPageButton, Page::Signal, &ShellState::paraPanel2},
             {form.recorderPageButton, Page::Recorder, &ShellState::recorderPanel},
             {form.calibrationPageButton, Page::Calibration, &ShellState::calibPanel}}};
}

} // namespace

void ShowPage(Window& w, Page page) {
    const auto buttons = PageButtons(w);
    for (const PageButton& p : buttons) {
        tk::SetCtrlInt(p.button, p.page == page ? 1 : 0);
        if (p.page != page)
            tk::HidePanel(w.shell.*p.panel);
    }
    // A second pass, so that the other panels are hidden before the chosen one is displayed.
    for (const PageButton& p : buttons)
        if (p.page == page)
            tk::DisplayPanel(w.shell.*p.panel);
}

void ReleaseOtherPageButtons(Window& w, const QAbstractButton* pressed) {
    for (const PageButton& p : PageButtons(w))
        if (p.button != pressed)
            tk::SetCtrlInt(p.button, 0);
}
