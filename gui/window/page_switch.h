// The four pages that share the main window's place below the page buttons: one is shown at a time, with its
// button down.
#pragma once

class QAbstractButton;
struct Window;

enum class Page { Evaluation, Signal, Recorder, Calibration };

// Shows `page` with its button down, and hides the other pages with their buttons up.
void ShowPage(Window& w, Page page);
// A page button's press lets go of the other page buttons; its release shows its page.
void ReleaseOtherPageButtons(Window& w, const QAbstractButton* pressed);
