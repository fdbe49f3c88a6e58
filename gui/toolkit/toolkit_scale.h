// Toolkit internals: panels scale with their window. Every control keeps its rectangle as the panel
// description gives it (design units); its place on screen is that rectangle stretched by the window's size
// over its design size, and its font grows by the smaller of the two factors. The toolkit's own positions
// and sizes (control rectangles, page positions) stay in design units whatever the window's size.
#pragma once
#include <QRect>

class QLabel;
class QPixmap;
class QWidget;

namespace tk {

// Records the design rectangles and fonts of a panel and of everything placed on it; a top-level panel's
// size becomes its design size and its minimum size.
void RegisterScaling(QWidget* panel);
// Records one more widget placed on a panel (a label created at run time), at `design`.
void RegisterScaledWidget(QWidget* w, const QRect& design);
// A widget's rectangle in design units (its actual one when it does not scale).
QRect DesignRect(const QWidget* w);
// Moves a widget to `topLeft` in design units.
void MoveInDesign(QWidget* w, const QPoint& topLeft);
// Shows a picture at its own size in design units, grown with the panel's fonts.
void SetDesignPixmap(QLabel* label, const QPixmap& pixmap);
// Takes a widget's present size, just fitted to its content, as its design size.
void AdoptSize(QWidget* w);
// Places and sizes everything inside a top-level window for its present size.
void Rescale(QWidget* window);

} // namespace tk
