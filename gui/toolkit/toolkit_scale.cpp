/*
 * Stretches what lies in a window along with the window. Each widget carries its design rectangle,
 * font and picture as dynamic properties, so there is no table to keep in step with widget
 * lifetimes. Registration records these values; Apply then always works from them and not from the
 * present geometry, so rounding does not add up over repeated resizes. The factors are read from
 * the top-level window at each call, so a widget must be in its final parent before it is
 * registered or moved.
 */
#include "gui/toolkit/toolkit_scale.h"

#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QWidget>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

constexpr const char* kDesign = "tkDesignRect";
constexpr const char* kDesignFont = "tkDesignFont";
constexpr const char* kDesignSize = "tkDesignSize";
constexpr const char* kDesignPixmap = "tkDesignPixmap";
constexpr const char* kScaledPanel = "tkScaledPanel";

struct Factors {
    double x = 1.0, y = 1.0;
    // At 1.5 times the width and 1.2 times the height, fonts grow by 1.2, so text still fits the
    // tighter direction.
    double font() const { return std::min(x, y); }
};

Factors FactorsOf(const QWidget* w) {
    const QWidget* window = w->window();
    const QSize design = window->property(kDesignSize).toSize();
    // A window without a recorded design size yields an invalid size here, and the default factors
    // of 1 keep its contents at design scale.
    if (!design.isValid() || design.isEmpty())
        return {};
    // Never below the design: a window forced smaller than its minimum (an X server without a window
    // manager obeys any client) is clipped at its edge instead of cutting every text.
    return {std::max(1.0, static_cast<double>(window->width()) / design.width()),
            std::max(1.0, static_cast<double>(window->height()) / design.height())};
}

// Widgets that a panel description places: children of a panel (a panel class included) or of a plain
// container on it, not the inner parts of compound controls (a spin box's editor, a plot's internals).
bool IsPlacedChild(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    if (parent->property(kScaledPanel).toBool())
        return true;
    // The class must match exactly, because labels and text boxes derive from QFrame too and their
    // inner parts must not count as placed.
    const QMetaObject* mo = parent->metaObject();
    return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(parent) != nullptr;
}

QFont Scaled(const QFont& design, double factor) {
    QFont f = design;
    if (design.pointSizeF() > 0)
        f.setPointSizeF(design.pointSizeF() * factor);
    else if (design.pixelSize() > 0)
        // Whole pixels, rounded down: a text never grows faster than its box.
        f.setPixelSize(std::max(1, static_cast<int>(std::floor(design.pixelSize() * factor + 1e-9))));
    return f;
}

// Rounds the edges rather than the size, so that neighbours that touch in the design still touch.
QRect Stretched(const QRect& r, const Factors& k) {
    // With x 1 and width 1 at 1.5, the edges fall on 2 and 3, and a neighbour at x 2 starts at 3.
    // Rounding the width by itself would give 2 and overlap it.
    const int left = static_cast<int>(std::lround(r.x() * k.x));
    const int top = static_cast<int>(std::lround(r.y() * k.y));
    const int right = static_cast<int>(std::lround((r.x() + r.width()) * k.x));
    const int bottom = static_cast<int>(std::lround((r.y() + r.height()) * k.y));
    return {left, top, right - left, bottom - top};
}

// A graph's axis texts grow with the panel's fonts.
void ScaleAxes(QCustomPlot* plot, double factor) {
    bool changed = false;
    for (QCPAxis* axis : plot->axisRect()->axes()) {
        // The fonts an axis has when first seen here become its design fonts.
        if (!axis->property(kDesignFont).isValid()) {
            axis->setProperty(kDesignFont, axis->tickLabelFont());
            axis->setProperty("tkDesignLabelFont", axis->labelFont());
        }
        const QFont tick = Scaled(axis->property(kDesignFont).value<QFont>(), factor);
        // Font sizes in whole pixels often stay the same over a small resize; the comparison then
        // saves a replot.
        if (tick != axis->tickLabelFont()) {
            axis->setTickLabelFont(tick);
            axis->setLabelFont(Scaled(axis->property("tkDesignLabelFont").value<QFont>(), factor));
            changed = true;
        }
    }
    if (changed)
        plot->replot(QCustomPlot::rpQueuedReplot);
}

void Apply(QWidget* w, const Factors& k) {
    const QVariant design = w->property(kDesign);
    if (!design.isValid())
        return;
    w->setGeometry(Stretched(design.toRect(), k));
    const QVariant font = w->property(kDesignFont);
    if (font.isValid()) {
        const QFont f = Scaled(font.value<QFont>(), k.font());
        if (f != w->font())
            w->setFont(f);
    }
    if (auto* plot = qobject_cast<QCustomPlot*>(w))
        ScaleAxes(plot, k.font());
    const QVariant pixmap = w->property(kDesignPixmap);
    if (auto* label = qobject_cast<QLabel*>(w); label && pixmap.isValid()) {
        const QPixmap pm = pixmap.value<QPixmap>();
        // The picture is scaled from the stored original each time, so growing and shrinking does
        // not blur it further.
        label->setPixmap(
            k.font() == 1.0 ? pm
                            : pm.scaled(pm.size() * k.font(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

} // namespace

void RegisterScaledWidget(QWidget* w, const QRect& design) {
    w->setProperty(kDesign, design);
    w->setProperty(kDesignFont, w->font());
    Apply(w, FactorsOf(w));
}

void RegisterScaling(QWidget* panel) {
    panel->setProperty(kScaledPanel, true);
    if (panel->isWindow()) {
        // The panel must already have its design size when it is registered.
        panel->setProperty(kDesignSize, panel->size());
        panel->setMinimumSize(panel->size());
        panel->setProperty(kDesignFont, panel->font());
    } else {
        panel->setProperty(kDesign, panel->geometry());
        panel->setProperty(kDesignFont, panel->font());
    }
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        // A widget that already has a design rectangle keeps it; its present geometry may be a
        // stretched one.
        if (!IsPlacedChild(w) || w->property(kDesign).isValid())
            continue;
        w->setProperty(kDesign, w->geometry());
        w->setProperty(kDesignFont, w->font());
    }
    // A page put into an already enlarged window is fitted at once, without waiting for a resize.
    Rescale(panel->window());
}

QRect DesignRect(const QWidget* w) {
    const QVariant design = w->property(kDesign);
    return design.isValid() ? design.toRect() : w->geometry();
}

void MoveInDesign(QWidget* w, const QPoint& topLeft) {
    if (!w->property(kDesign).isValid()) {
        w->move(topLeft);
        return;
    }
    QRect r = w->property(kDesign).toRect();
    r.moveTopLeft(topLeft);
    w->setProperty(kDesign, r);
    Apply(w, FactorsOf(w));
}

void SetDesignPixmap(QLabel* label, const QPixmap& pixmap) {
    label->setProperty(kDesignPixmap, pixmap);
    if (label->property(kDesign).isValid()) {
        QRect r = label->property(kDesign).toRect();
        r.setSize(pixmap.size());
        label->setProperty(kDesign, r);
    } else {
        label->resize(pixmap.size());
    }
    // Apply does nothing for a label without a design rectangle, so its caller has to set the
    // pixmap itself, as DisplayImageFile does.
    Apply(label, FactorsOf(label));
}

void AdoptSize(QWidget* w) {
    if (!w->property(kDesign).isValid())
        return;
    const Factors k = FactorsOf(w);
    // Rounding up keeps the stretched box from cutting the content: 100 pixels at 1.5 become 67
    // design units, which stretch to at least 100 again.
    QRect r = w->property(kDesign).toRect();
    r.setSize(
        QSize(static_cast<int>(std::ceil(w->width() / k.x)), static_cast<int>(std::ceil(w->height() / k.y))));
    w->setProperty(kDesign, r);
    Apply(w, k);
}

void Rescale(QWidget* window) {
    const Factors k = FactorsOf(window);
    const QVariant font = window->property(kDesignFont);
    if (font.isValid()) {
        const QFont f = Scaled(font.value<QFont>(), k.font());
        if (f != window->font())
            window->setFont(f);
    }
    // The children come after the window's font, since Qt passes a changed font down to them and
    // Apply then gives each recorded widget its own.
    for (QWidget* w : window->findChildren<QWidget*>())
        Apply(w, k);
}

} // namespace tk
