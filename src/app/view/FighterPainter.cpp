#include "app/view/FighterPainter.h"

#include <cmath>

#include <QPainter>
#include <QPen>

#include "app/view/PoseLibrary.h"

namespace app {

namespace {

QPointF point(const Skeleton& s, Skeleton::Joint j, engine::Vector2 pos, int facing) {
  const engine::Vector2 w = s.world(j, pos, facing);
  return {w.x, w.y};
}

void limb(QPainter& p, QPointF a, QPointF b, double width, const QColor& fill, const QColor& outline) {
  QPen pen(outline, width + 2.0 * FighterPainter::OUTLINE_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawLine(a, b);
  pen.setColor(fill);
  pen.setWidthF(width);
  p.setPen(pen);
  p.drawLine(a, b);
}

void limb2(QPainter& p, QPointF a, QPointF b, QPointF c, double width, const QColor& fill,
           const QColor& outline) {
  // One polyline a stroke: the joint is stroked once, not capped twice.
  const QPointF points[3] = {a, b, c};
  QPen pen(outline, width + 2.0 * FighterPainter::OUTLINE_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawPolyline(points, 3);
  pen.setColor(fill);
  pen.setWidthF(width);
  p.setPen(pen);
  p.drawPolyline(points, 3);
}

void disc(QPainter& p, QPointF c, double r, const QColor& fill, const QColor& outline) {
  p.setPen(QPen(outline, FighterPainter::OUTLINE_WIDTH));
  p.setBrush(fill);
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::NoBrush);
}

}  // namespace

void FighterPainter::draw_posed(QPainter& painter, const PoseLibrary& poses, std::string_view state,
                                std::int64_t tick, QPointF feet, double scale, bool mirrored,
                                const FighterColors& colors) {
  Skeleton skeleton(poses.body());
  skeleton.set_pose(poses.sample(state, tick));
  painter.save();
  painter.translate(feet);
  painter.scale(scale, scale);
  draw(painter, skeleton, engine::Vector2{0.0, 0.0}, mirrored ? -1 : 1, colors);
  painter.restore();
}

QColor FighterPainter::far_shade(const QColor& color) { return color.darker(135); }

void FighterPainter::draw(QPainter& p, const Skeleton& s, engine::Vector2 pos, int facing,
                          const FighterColors& colors) {
  const BodyShape& b = s.shape();
  const double previous_opacity = p.opacity();
  p.setOpacity(previous_opacity * colors.opacity);
  const QColor far = far_shade(colors.fill);
  const QColor& near = colors.fill;
  const QColor& line = colors.outline;
  const QPointF hips = point(s, Skeleton::HIPS, pos, facing);
  const QPointF chest = point(s, Skeleton::CHEST, pos, facing);
  const QPointF head = point(s, Skeleton::HEAD, pos, facing);
  const auto foot = [&](Skeleton::Joint knee, Skeleton::Joint ankle, const QColor& fill) {
    // The foot points forward from the ankle, square to the shin.
    const QPointF k = point(s, knee, pos, facing);
    const QPointF a = point(s, ankle, pos, facing);
    QPointF along = a - k;
    const double len = std::hypot(along.x(), along.y());
    if (len > 0.0) along /= len;
    const QPointF toe = a + QPointF(along.y() * facing, -along.x() * facing) * b.foot_length;
    limb(p, a, toe, b.leg_width * 0.7, fill, line);
  };
  // Far side.
  limb2(p, point(s, Skeleton::CHEST, pos, facing), point(s, Skeleton::LEFT_ELBOW, pos, facing),
        point(s, Skeleton::LEFT_HAND, pos, facing), b.arm_width, far, line);
  disc(p, point(s, Skeleton::LEFT_HAND, pos, facing), b.hand_radius, far, line);
  limb2(p, hips, point(s, Skeleton::LEFT_KNEE, pos, facing), point(s, Skeleton::LEFT_FOOT, pos, facing),
        b.leg_width, far, line);
  foot(Skeleton::LEFT_KNEE, Skeleton::LEFT_FOOT, far);
  // Body.
  limb(p, hips, chest, b.torso_width, near, line);
  disc(p, head, b.head_radius, near, line);
  // Near side.
  limb2(p, hips, point(s, Skeleton::RIGHT_KNEE, pos, facing), point(s, Skeleton::RIGHT_FOOT, pos, facing),
        b.leg_width, near, line);
  foot(Skeleton::RIGHT_KNEE, Skeleton::RIGHT_FOOT, near);
  limb2(p, chest, point(s, Skeleton::RIGHT_ELBOW, pos, facing), point(s, Skeleton::RIGHT_HAND, pos, facing),
        b.arm_width, near, line);
  disc(p, point(s, Skeleton::RIGHT_HAND, pos, facing), b.hand_radius, near, line);
  p.setOpacity(previous_opacity);
}

}  // namespace app
