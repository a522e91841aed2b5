/*
 * Builds the debug rectangles of the parent object from its current state on each call, keeping
 * nothing between calls. Hitboxes come first, then the collision box, then the hurtbox, and a box
 * the object lacks is left out.
 */
#include "sim/hitbox/BoxDraw.h"

#include "sim/object/BaseObj.h"

namespace sim {

std::vector<BoxShape> BoxDraw::shapes() const {
  std::vector<BoxShape> out;
  const auto* owner = dynamic_cast<const BaseObj*>(get_parent());
  if (!owner) return out;
  constexpr engine::Color RED{1.0, 0.0, 0.0, 1.0};
  for (ObjectHitbox* hitbox : owner->get_active_hitboxes()) {
    // The list holds the ObjectHitbox interface, while the rectangle belongs to CollisionBox, so
    // the node is cast across and skipped if it is no such box.
    const auto* box = dynamic_cast<const CollisionBox*>(&hitbox->hitbox_node());
    if (!box) continue;
    const BoxShape::Kind kind = hitbox->hitbox_is_throw() ? BoxShape::Kind::ThrowBox : BoxShape::Kind::Hitbox;
    out.push_back(BoxShape::make(kind, RED, BoxShape::rect_points(box->get_rect_float())));
  }
  if (owner->collision_box) {
    out.push_back(BoxShape::make(BoxShape::Kind::CollisionBox, {0.0, 0.0, 1.0, 1.0},
                                 BoxShape::rect_points(owner->collision_box->get_rect_float())));
  }
  if (owner->hurtbox) {
    const bool invulnerable = owner->invulnerable;
    out.push_back(
        BoxShape::make(invulnerable ? BoxShape::Kind::InvulnerableHurtbox : BoxShape::Kind::Hurtbox,
                       invulnerable ? engine::Color{0.0, 1.0, 0.0, 1.0} : engine::Color{1.0, 1.0, 0.0, 1.0},
                       BoxShape::rect_points(owner->hurtbox->get_rect_float())));
  }
  return out;
}

}  // namespace sim
