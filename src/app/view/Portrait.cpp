/*
 * Draws a fighter's portrait either from a supplied image or from its pose library, into a
 * caller's painter or a fresh image. Both ways of drawing the figure first turn the target
 * rectangle into a frame, a scale plus the position of the feet, and then share paint_in. The
 * plain frame assumes the nominal figure height, while the whole frame uses the area the pose
 * covers, measured once per library and remembered. A supplied image takes precedence over the
 * poses and is drawn without the material's colours.
 */
#include "app/view/Portrait.h"

#include <algorithm>
#include <map>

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
  // An empty target would give a scale of zero or less, so it is left before any fitting.
  if (target.width() <= 0.0 || target.height() <= 0.0) return;
  if (!image_.isNull()) {
    // Fitted like the figure: on its feet near the bottom edge, centred, as tall as the room allows.
    const double scale = std::min(target.height() * 0.92 / image_.height(), target.width() / image_.width());
    const QSizeF size(image_.width() * scale, image_.height() * scale);
    const QPointF feet(target.center().x(), target.bottom() - target.height() * 0.04);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Mirrors about the feet on top of the painter's present transform: x becomes 2 * feet.x - x,
    // so with the feet at 50 a point at 40 lands on 60 and the feet stay put.
    if (mirrored) painter.setTransform(QTransform(-1, 0, 0, 1, 2 * feet.x(), 0), true);
    painter.drawImage(QRectF(QPointF(feet.x() - size.width() / 2, feet.y() - size.height()), size), image_);
    painter.restore();
    return;
  }
  if (!poses_) return;
  paint_in(painter, figure_frame(target), mirrored, material);
}

void Portrait::paint_in(QPainter& painter, const QTransform& frame, bool mirrored,
                        const PortraitMaterial& material) const {
  // The frame must be an even scale and a shift, as figure_frame and whole_frame build it; only
  // m11 and the shift are read, so a rotation or a separate vertical scale would be lost.
  const double scale = frame.m11();
  const QPointF feet(frame.dx(), frame.dy());
  const QColor outline = material.use_outline ? material.outline_color : material.color.darker(260);
  const FighterColors colors{material.color, outline, 1.0};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  FighterPainter::draw_posed(painter, *poses_, POSE_STATE, POSE_TICK, feet, scale, mirrored, colors);
  painter.restore();
}

namespace {

// What a figure's pose covers, in world units about its feet (x to the right, y down), found by
// drawing it once; kept per pose library, which does not change once loaded.
QRectF covered_area(const PoseLibrary& poses) {
  static std::map<const PoseLibrary*, QRectF> measured;
  if (const auto found = measured.find(&poses); found != measured.end()) return found->second;
  constexpr double SCALE = 4.0;
  constexpr int SIDE = 1200;
  // At 4 pixels to the unit the 1200 pixel canvas holds 150 units to each side of the feet, 225
  // above and 75 below; whatever reaches farther is cut off and not measured.
  const QPointF feet(SIDE / 2.0, SIDE * 0.75);
  QImage image(SIDE, SIDE, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const FighterColors colors{Qt::white, Qt::black, 1.0};
    FighterPainter::draw_posed(painter, poses, Portrait::POSE_STATE, Portrait::POSE_TICK, feet, SCALE, false, colors);
  }
  // The bounds start inside out, so right >= left holds afterwards only if some pixel counted.
  int left = SIDE, right = -1, top = SIDE, bottom = -1;
  for (int y = 0; y < SIDE; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < SIDE; ++x) {
      // Nearly transparent pixels, such as the faint rim of antialiasing, do not widen the area.
      if (qAlpha(line[x]) <= 16) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Nothing drawn: the figure's nominal room.
  QRectF area(-Portrait::FIGURE_HEIGHT * 0.4, -Portrait::FIGURE_HEIGHT, Portrait::FIGURE_HEIGHT * 0.8,
              Portrait::FIGURE_HEIGHT);
  // The far edges take one pixel more because right and bottom are the last covered pixels: a
  // single pixel at x = 600 spans 0 to 0.25 units from the feet.
  if (right >= left)
    area = QRectF(QPointF((left - feet.x()) / SCALE, (top - feet.y()) / SCALE),
                  QPointF((right + 1 - feet.x()) / SCALE, (bottom + 1 - feet.y()) / SCALE));
  measured.emplace(&poses, area);
  return area;
}

}  // namespace

QTransform Portrait::whole_frame(const QRectF& target) const {
  if (!poses_) return figure_frame(target);
  const QRectF area = covered_area(*poses_);
  // Centred on its feet and mirrored about them, the figure needs its wider half on both sides.
  const double half_width = std::max({-area.left(), area.right(), 1.0});
  const double height = std::max(area.height(), 1.0);
  // In a 100 by 100 target, that width with a height of 48 gives min(92 / 48, 94 / 32), about
  // 1.92, so the height decides.
  const double scale = std::min(target.height() * 0.92 / height, target.width() * 0.94 / (2.0 * half_width));
  // Its lowest point a little above the bottom edge; the room left over goes above the head.
  const QPointF feet(target.center().x(), target.bottom() - target.height() * 0.03 - area.bottom() * scale);
  return QTransform(scale, 0.0, 0.0, scale, feet.x(), feet.y());
}

void Portrait::paint_whole(QPainter& painter, const QRectF& target, bool mirrored,
                           const PortraitMaterial& material) const {
  if (target.width() <= 0.0 || target.height() <= 0.0) return;
  // Only a drawn figure can be measured; paint handles the image, and draws nothing for a null
  // portrait.
  if (!image_.isNull() || !poses_) {
    paint(painter, target, mirrored, material);
    return;
  }
  paint_in(painter, whole_frame(target), mirrored, material);
}

// A 100 by 100 target gives min(92 / 44, 90 / 35.2), about 2.09, with the feet at y = 96 and the
// nominal top of the head at y = 4.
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
  // A new QImage has undefined pixels, so it is cleared before painting over it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), mirrored, material);
  return image;
}

QImage Portrait::render_whole(QSize size, bool mirrored, const PortraitMaterial& material) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint_whole(painter, QRectF(QPointF(0, 0), QSizeF(size)), mirrored, material);
  return image;
}

}  // namespace app
