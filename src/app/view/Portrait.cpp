#include "app/view/Portrait.h"

#include <algorithm>

#include <QPainter>

#include "app/view/FighterPainter.h"
#include "app/view/PoseLibrary.h"
#include "app/view/QtColor.h"
#include "sim/fighter/FighterView.h"

namespace app {

PortraitMaterial portrait_material(const sim::SpriteMaterial& sprite) {
  PortraitMaterial m;
  m.color = to_qcolor(sprite.color);
  m.use_extra_color_1 = sprite.use_extra_color_1;
  m.use_extra_color_2 = sprite.use_extra_color_2;
  m.extra_replace_color_1 = to_qcolor(sprite.extra_replace_color_1);
  m.extra_replace_color_2 = to_qcolor(sprite.extra_replace_color_2);
  m.extra_color_1 = to_qcolor(sprite.extra_color_1);
  m.extra_color_2 = to_qcolor(sprite.extra_color_2);
  m.outline_color = to_qcolor(sprite.outline_color);
  m.use_outline = sprite.use_outline;
  return m;
}

void Portrait::paint(QPainter& painter, const QRectF& target, bool mirrored,
                     const PortraitMaterial& material) const {
  if (target.width() <= 0.0 || target.height() <= 0.0) return;
  if (!image_.isNull()) {
    // Fitted like the figure: on its feet near the bottom edge, centred, as tall as the room allows.
    const double scale = std::min(target.height() * 0.92 / image_.height(), target.width() / image_.width());
    const QSizeF size(image_.width() * scale, image_.height() * scale);
    const QPointF feet(target.center().x(), target.bottom() - target.height() * 0.04);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mirrored) painter.setTransform(QTransform(-1, 0, 0, 1, 2 * feet.x(), 0), true);
    painter.drawImage(QRectF(QPointF(feet.x() - size.width() / 2, feet.y() - size.height()), size), image_);
    painter.restore();
    return;
  }
  if (!poses_) return;
  const QTransform frame = figure_frame(target);
  const double scale = frame.m11();
  const QPointF feet(frame.dx(), frame.dy());
  const QColor outline = material.use_outline ? material.outline_color : material.color.darker(260);
  const FighterColors colors{material.color, outline, 1.0};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  FighterPainter::draw_posed(painter, *poses_, POSE_STATE, POSE_TICK, feet, scale, mirrored, colors);
  painter.restore();
}

QTransform Portrait::figure_frame(const QRectF& target) {
  // Leave a little room above the head and beside the arms.
  const double scale =
      std::min(target.height() * 0.92 / FIGURE_HEIGHT, target.width() * 0.9 / (FIGURE_HEIGHT * 0.8));
  const QPointF feet(target.center().x(), target.bottom() - target.height() * 0.04);
  return QTransform(scale, 0.0, 0.0, scale, feet.x(), feet.y());
}

Skeleton Portrait::posed_skeleton() const {
  if (!poses_) return Skeleton();
  Skeleton skeleton(poses_->body());
  skeleton.set_pose(poses_->sample(POSE_STATE, POSE_TICK));
  return skeleton;
}

QImage Portrait::render(QSize size, bool mirrored, const PortraitMaterial& material) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), mirrored, material);
  return image;
}

}  // namespace app
