/*
 * Renders one pip into an image whenever the colour changes, then stamps that image at computed
 * centres, so drawing a row is only a series of image copies.
 */
#include "app/hud/PipDisplay.h"

#include <QPainter>

namespace app {

PipDisplay::PipDisplay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  make_pip();
}

void PipDisplay::set_circle_color(const QColor& color) {
  circle_color_ = color;
  make_pip();
  update();
}

void PipDisplay::make_pip() {
  pip_ = QImage(PIP_SIZE, PIP_SIZE, QImage::Format_ARGB32_Premultiplied);
  pip_.fill(Qt::transparent);
  QPainter p(&pip_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x11, 0x13, 0x19), 1.0));
  p.setBrush(circle_color_);
  // The half-pixel inset keeps the 1-pixel outline, which straddles the path, inside the 9-pixel
  // image.
  p.drawEllipse(QRectF(0.5, 0.5, PIP_SIZE - 1.0, PIP_SIZE - 1.0));
}

QPoint PipDisplay::pip_center(int i, bool from_left) const {
  // Pip 2 lies 6 + 14 * 2 = 34 from its edge: x = 34 from the left, or 66 from the right of a
  // 100-wide element.
  const int offset = CIRCLE_RADIUS + CIRCLE_DIST * i;
  return {from_left ? offset : width() - offset, height() / 2};
}

void PipDisplay::draw_pips(QPainter& painter, std::int64_t count, bool from_left) const {
  for (std::int64_t i = 0; i < count; ++i) {
    const QPoint c = pip_center(static_cast<int>(i), from_left);
    painter.drawImage(c - QPoint(pip_.width() / 2, pip_.height() / 2), pip_);
  }
}

}  // namespace app
