// Keyboard and screen-reader access to the panels: every control gets the name a user reads beside it, and
// the Tab key walks the main window in reading order (top to bottom, left to right, a page as one block).
#pragma once

struct Window;

// Names the controls of every panel and sets the Tab order of the main window; called once the panels are
// placed.
void ArrangeKeyboardAccess(Window& w);
// Makes selectors announce their caption as their name; called before any panel is loaded, since Qt keeps the
// first accessible interface it made for a widget.
void InstallAccessibleNames();
