/*
 * Paints a rounded lamp from its state and colour; the setters request a repaint only when a value
 * really changes.
 */
#include "gui/toolkit/lamp.h"

#include <QPainter>

namespace tk {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Lamp::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void Lamp::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor off(0x40, 0x40, 0x40);
    QColor fill = on_ ? color_ : off;
    if (!isEnabled())
        fill = fill.lighter(160);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.0));
    painter.setBrush(fill);
    // Half a pixel inward keeps the 1-pixel border whole: a width of 17 puts the edges at 0.5 and
    // 16.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
}

} // namespace tk
