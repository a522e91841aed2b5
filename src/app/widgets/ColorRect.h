#pragma once
// A plain rectangle of one colour, drawn by itself so that no style sheet of the theme paints over it.

#include <QColor>
#include <QPainter>
#include <QWidget>

namespace app {

class ColorRect : public QWidget {
 public:
  explicit ColorRect(const QString& name, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  QColor color() const { return color_; }
  void set_color(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
  }

 private:
  QColor color_ = Qt::white;
};

}  // namespace app
