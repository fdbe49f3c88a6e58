// An output lamp: a small square lit in its colour when on, dark when off, drawn greyed when dimmed.
#pragma once
#include <QColor>
#include <QWidget>

namespace tk {

class Lamp : public QWidget {
    Q_OBJECT
  public:
    explicit Lamp(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {17, 17}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_ = false;
    QColor color_{0x00, 0xFF, 0x00};
};

} // namespace tk
