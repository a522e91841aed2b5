/*
 * Paints an image scaled horizontally about the widget's centre, and draws the two coin faces used
 * as such images. A new scale only schedules a repaint; the stored image never changes.
 */
#include "app/shell/SpinPicture.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace app {

SpinPicture::SpinPicture(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Mouse events pass through to whatever lies beneath the picture.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpinPicture::set_scale_x(double scale) {
  if (scale == scale_x_) return;
  scale_x_ = scale;
  update();
}

void SpinPicture::paintEvent(QPaintEvent*) {
  // Edge-on there is nothing to see, and a scale of nearly zero would give the painter a
  // degenerate transform.
  if (image_.isNull() || std::abs(scale_x_) < 1e-4) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // With the origin moved to the centre first, the squeeze is symmetric, and a negative scale
  // mirrors the image in place.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.scale(scale_x_, 1.0);
  painter.drawImage(QPointF(-image_.width() / 2.0, -image_.height() / 2.0), image_);
}

QImage SpinPicture::make_face(int side, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  // All measures are fractions of the size: at 100 the disc spans 4 to 96, and its 5-wide outline
  // reaches out to 1.5, still inside the image.
  const QRectF disc(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
  p.setPen(QPen(QColor(20, 20, 28), s * 0.05));
  p.setBrush(side == 0 ? QColor(236, 236, 244) : QColor(172, 162, 255));
  p.drawEllipse(disc);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 28));
  if (side == 0) {
    // Front: the two bars of a held frame.
    p.drawRoundedRect(QRectF(s * 0.33, s * 0.28, s * 0.12, s * 0.44), s * 0.03, s * 0.03);
    p.drawRoundedRect(QRectF(s * 0.55, s * 0.28, s * 0.12, s * 0.44), s * 0.03, s * 0.03);
  } else {
    // Back: a frame with a step arrow, the turn that follows.
    p.setPen(QPen(QColor(20, 20, 28), s * 0.06));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s * 0.28, s * 0.3, s * 0.44, s * 0.4));
    QPainterPath arrow;
    arrow.moveTo(s * 0.42, s * 0.38);
    arrow.lineTo(s * 0.62, s * 0.5);
    arrow.lineTo(s * 0.42, s * 0.62);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 28));
    p.drawPath(arrow);
  }
  return image;
}

}  // namespace app
