/*
 * Paints a posed skeleton with QPainter strokes and discs, from back to front, with the props
 * slotted in between. Joints and prop points are first turned into world points, mirrored by
 * facing; shapes then get an outline and a fill in colours derived from FighterColors. draw sets
 * the order and the opacity and calls props_in at fixed places, which hands matching props to
 * draw_prop. draw_posed wraps draw for still figures by building a skeleton from a PoseLibrary.
 * Later strokes cover earlier ones, so the order of the calls is what gives the figure its depth.
 */
#include "app/view/FighterPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include <QPainter>
#include <QPen>

#include "app/view/PoseLibrary.h"

namespace app {

namespace {

QPointF point(const Skeleton& s, Skeleton::Joint j, engine::Vector2 pos, int facing) {
  const engine::Vector2 w = s.world(j, pos, facing);
  return {w.x, w.y};
}

// Strokes the line twice: a width of 10 is laid down at 12.4 in the outline colour, then at 10 in
// the fill, which leaves a rim of 1.2 on either side.
void limb(QPainter& p, QPointF a, QPointF b, double width, const QColor& fill, const QColor& outline) {
  QPen pen(outline, width + 2.0 * FighterPainter::OUTLINE_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.drawLine(a, b);
  pen.setColor(fill);
  pen.setWidthF(width);
  p.setPen(pen);
  p.drawLine(a, b);
}

// For a limb with a bend at b. Two separate limb calls would lay the second one's outline across
// the first one's fill at the joint.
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

// The pen is centred on the edge, so a radius of 10 has its outline from 9.4 to 10.6. The brush is
// switched off again for the shapes that follow.
void disc(QPainter& p, QPointF c, double r, const QColor& fill, const QColor& outline) {
  p.setPen(QPen(outline, FighterPainter::OUTLINE_WIDTH));
  p.setBrush(fill);
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::NoBrush);
}

// Mirrors about the fighter's own x: local {3, -20} at position {100, 0} gives (97, -20) when
// facing is -1. Only the sign of facing counts here.
QPointF world_point(engine::Vector2 local, engine::Vector2 pos, int facing) {
  return {pos.x + local.x * (facing < 0 ? -1.0 : 1.0), pos.y + local.y};
}

// A prop's points in the world, into fixed storage (drawing a frame allocates nothing); their count.
int placed(const Prop& prop, const Skeleton& s, engine::Vector2 pos, int facing,
           std::array<QPointF, PropSet::MAX_POINTS>& out) {
  // Points past MAX_POINTS are left out. Callers must draw with the returned count, as the rest of
  // the array holds no points of this prop.
  const std::size_t n = std::min(prop.points.size(), out.size());
  for (std::size_t i = 0; i < n; ++i)
    out[i] = world_point(PropSet::point(prop, s, prop.points[i]), pos, facing);
  return static_cast<int>(n);
}

void props_in(QPainter& p, const PropSet* props, Prop::Layer layer,
              std::initializer_list<Pose::Segment> bones, const Skeleton& s, engine::Vector2 pos, int facing,
              const FighterColors& colors, const PropMotion& motion) {
  if (!props) return;
  for (const Prop& prop : props->props()) {
    if (prop.layer != layer) continue;
    // bones matters for the Bone layer alone; the other layers pass an empty list. Matching props
    // are drawn in list order, so a later one covers an earlier one.
    if (layer == Prop::Layer::Bone && std::find(bones.begin(), bones.end(), prop.bone) == bones.end())
      continue;
    FighterPainter::draw_prop(p, prop, s, pos, facing, colors, motion);
  }
}

}  // namespace

// The prop's bone decides whether it is on the far side, and most fills are then a step darker to
// match the limb they sit on. Far is shaded on either side, and Outline is the same on both.
QColor FighterPainter::prop_fill(const Prop& prop, const FighterColors& colors) {
  const bool far = Skeleton::far_side(prop.bone);
  switch (prop.fill) {
    case Prop::Fill::Side:
      return far ? far_shade(colors.fill) : colors.fill;
    case Prop::Fill::Far:
      return far_shade(colors.fill);
    case Prop::Fill::Dark:
      // 230 is about 170 times the 135 of far_shade over 100, so a dark prop on the far side is
      // dimmed in step with its limb.
      return colors.fill.darker(far ? 230 : 170);
    case Prop::Fill::Light:
      return far ? colors.fill : colors.fill.lighter(140);
    case Prop::Fill::Outline:
      return colors.outline;
    case Prop::Fill::Fixed:
      return far ? far_shade(prop.color) : prop.color;
  }
  return colors.fill;
}

// Does not apply colors.opacity: draw has already put it on the painter, so a direct caller has to
// set the opacity itself.
void FighterPainter::draw_prop(QPainter& p, const Prop& prop, const Skeleton& s, engine::Vector2 pos,
                               int facing, const FighterColors& colors, const PropMotion& motion) {
  const QColor fill = prop_fill(prop, colors);
  const QColor& line = colors.outline;
  switch (prop.kind) {
    case Prop::Kind::Polygon: {
      std::array<QPointF, PropSet::MAX_POINTS> shape;
      const int n = placed(prop, s, pos, facing, shape);
      // The outline stroked round the edge, then the fill over its inner half: the outline stands
      // outside the shape as the limbs' does, and thin shapes (claws, blades) keep their colour.
      p.setPen(QPen(line, 2.0 * OUTLINE_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(line);
      p.drawPolygon(shape.data(), n);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawPolygon(shape.data(), n);
      p.setBrush(Qt::NoBrush);
      break;
    }
    case Prop::Kind::Stroke: {
      std::array<QPointF, PropSet::MAX_POINTS> path;
      const int n = placed(prop, s, pos, facing, path);
      QPen pen(line, prop.width + 2.0 * OUTLINE_WIDTH, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(pen);
      p.drawPolyline(path.data(), n);
      pen.setColor(fill);
      pen.setWidthF(prop.width);
      p.setPen(pen);
      p.drawPolyline(path.data(), n);
      break;
    }
    case Prop::Kind::Circle:
      disc(p, world_point(PropSet::anchor(prop, s), pos, facing), prop.radius, fill, line);
      break;
    case Prop::Kind::Trail: {
      // The trail is worked out in the body's unmirrored space and mirrored afterwards by
      // world_point, so the velocity is mirrored first. Moving at x = 5 while facing -1 becomes
      // -5, which is backwards for the body.
      const engine::Vector2 v{motion.velocity.x * (facing < 0 ? -1.0 : 1.0), motion.velocity.y};
      const PropSet::TrailPoints joints = PropSet::trail(prop, s, v, motion.time);
      // Tapered: each piece a little narrower; the outline pass first so pieces join cleanly.
      const auto width_at = [&](std::size_t i) {
        // With 5 joints and a width of 10, the first piece (i = 1) is 8.9 wide and the last (i =
        // 4) is 5.6.
        return prop.width * (1.0 - 0.55 * static_cast<double>(i) / static_cast<double>(joints.size()));
      };
      for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 1; i < joints.size(); ++i) {
          const double w = width_at(i) + (pass == 0 ? 2.0 * OUTLINE_WIDTH : 0.0);
          p.setPen(QPen(pass == 0 ? line : fill, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
          p.drawLine(world_point(joints.points[i - 1], pos, facing),
                     world_point(joints.points[i], pos, facing));
        }
      }
      break;
    }
  }
}

void FighterPainter::draw_posed(QPainter& painter, const PoseLibrary& poses, std::string_view state,
                                std::int64_t tick, QPointF feet, double scale, bool mirrored,
                                const FighterColors& colors) {
  Skeleton skeleton(poses.body());
  skeleton.set_pose(poses.sample(state, tick));
  painter.save();
  // Translating before scaling keeps feet in the caller's units; the other way round, scale would
  // multiply it too. The figure is then drawn at the origin, and restore undoes both.
  painter.translate(feet);
  painter.scale(scale, scale);
  draw(painter, skeleton, engine::Vector2{0.0, 0.0}, mirrored ? -1 : 1, colors, &poses.props());
  painter.restore();
}

QColor FighterPainter::far_shade(const QColor& color) { return color.darker(135); }

// The left limbs are the far side whichever way the figure faces. Calling with Part::Back and then
// Part::Front paints the same sequence as Part::Whole, so a caller can draw something between the
// two. The opacity multiplies the painter's own and is put back on both ways out.
void FighterPainter::draw(QPainter& p, const Skeleton& s, engine::Vector2 pos, int facing,
                          const FighterColors& colors, const PropSet* props, const PropMotion& motion, Part part) {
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
    // A quarter turn of the shin's unit vector: a shin along (0, 1) gives a toe along +x for
    // facing 1 and -x for -1. Facing is a factor here, so it must be exactly 1 or -1. If knee and
    // ankle coincide, the toe falls on the ankle.
    const QPointF toe = a + QPointF(along.y() * facing, -along.x() * facing) * b.foot_length;
    limb(p, a, toe, b.leg_width * 0.7, fill, line);
  };
  const auto layer = [&](Prop::Layer l, std::initializer_list<Pose::Segment> bones) {
    props_in(p, props, l, bones, s, pos, facing, colors, motion);
  };
  if (part != Part::Front) {
    layer(Prop::Layer::Back, {});
    // Far side.
    limb2(p, point(s, Skeleton::CHEST, pos, facing), point(s, Skeleton::LEFT_ELBOW, pos, facing),
          point(s, Skeleton::LEFT_HAND, pos, facing), b.arm_width, far, line);
    disc(p, point(s, Skeleton::LEFT_HAND, pos, facing), b.hand_radius, far, line);
    layer(Prop::Layer::Bone, {Pose::L_UPPER_ARM, Pose::L_FOREARM});
    limb2(p, hips, point(s, Skeleton::LEFT_KNEE, pos, facing), point(s, Skeleton::LEFT_FOOT, pos, facing),
          b.leg_width, far, line);
    foot(Skeleton::LEFT_KNEE, Skeleton::LEFT_FOOT, far);
    layer(Prop::Layer::Bone, {Pose::L_THIGH, Pose::L_SHIN});
    // Body.
    limb(p, hips, chest, b.torso_width, near, line);
    disc(p, head, b.head_radius, near, line);
    // Drawn once torso and head are both down, so a torso prop can also cover the head.
    layer(Prop::Layer::Bone, {Pose::TORSO, Pose::HEAD});
  }
  if (part == Part::Back) {
    p.setOpacity(previous_opacity);
    return;
  }
  // Near side.
  limb2(p, hips, point(s, Skeleton::RIGHT_KNEE, pos, facing), point(s, Skeleton::RIGHT_FOOT, pos, facing),
        b.leg_width, near, line);
  foot(Skeleton::RIGHT_KNEE, Skeleton::RIGHT_FOOT, near);
  layer(Prop::Layer::Bone, {Pose::R_THIGH, Pose::R_SHIN});
  // Lies over both legs but under the near arm, which is drawn next.
  layer(Prop::Layer::OverLegs, {});
  limb2(p, chest, point(s, Skeleton::RIGHT_ELBOW, pos, facing), point(s, Skeleton::RIGHT_HAND, pos, facing),
        b.arm_width, near, line);
  disc(p, point(s, Skeleton::RIGHT_HAND, pos, facing), b.hand_radius, near, line);
  layer(Prop::Layer::Bone, {Pose::R_UPPER_ARM, Pose::R_FOREARM});
  layer(Prop::Layer::Front, {});
  p.setOpacity(previous_opacity);
}

}  // namespace app
