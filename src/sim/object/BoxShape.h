#pragma once
// One box of the debug display, as data for the view: what it is, its colours and its outline. The
// simulation never draws; the view fills the outline with `fill` and strokes it, closed, with
// `outline`.

#include <utility>
#include <vector>

#include "engine/Utils.h"
#include "engine/Variant.h"

namespace sim {

struct BoxShape {
  enum class Kind {
    Hitbox,
    ThrowBox,
    ProjectileHitbox,  // a projectile's hitbox that cannot be parried
    SweptHitbox,
    CollisionBox,
    Hurtbox,
    InvulnerableHurtbox,
  };

  // Fill and outline alphas of every box.
  static constexpr double FILL_ALPHA = 0.25;
  static constexpr double OUTLINE_ALPHA = 0.5;

  Kind kind = Kind::Hitbox;
  engine::Color fill;
  engine::Color outline;
  // Corners in order, in the owner's drawing space (relative to its position): four for a rectangle,
  // up to six for the path of a swept box.
  std::vector<engine::Vector2> points;

  // A shape of the colour rgb with the standard alphas.
  static BoxShape make(Kind kind, engine::Color rgb, std::vector<engine::Vector2> points) {
    BoxShape shape;
    shape.kind = kind;
    shape.fill = {rgb.r, rgb.g, rgb.b, FILL_ALPHA};
    shape.outline = {rgb.r, rgb.g, rgb.b, OUTLINE_ALPHA};
    shape.points = std::move(points);
    return shape;
  }

  // The corners of a rectangle, clockwise from its top left (y grows downward).
  static std::vector<engine::Vector2> rect_points(const engine::Rect2& r) {
    return {{r.position.x, r.position.y},
            {r.position.x + r.size.x, r.position.y},
            {r.position.x + r.size.x, r.position.y + r.size.y},
            {r.position.x, r.position.y + r.size.y}};
  }

  bool operator==(const BoxShape&) const = default;
};

}  // namespace sim
