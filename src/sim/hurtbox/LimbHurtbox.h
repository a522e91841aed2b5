#pragma once
// An extra hurtbox of a move (an outstretched limb) that counts in the match's hit test during its
// window of the owning state's ticks. The state sets `active`, the facing and the position every tick;
// the window rule itself is the state's (ObjectState::is_hurtbox_active).

#include <cstdint>
#include <string>

#include "sim/object/CollisionBox.h"

namespace sim {

class LimbHurtbox : public CollisionBox {
  STILLFRAME_NODE(LimbHurtbox)
  STILLFRAME_NODE_KIND(CollisionBox, NodeKind::LimbHurtbox)

  LimbHurtbox() = default;
  explicit LimbHurtbox(std::string name) : CollisionBox(std::move(name)) {}

  // First tick of the window (the state's tick, counting from 0); 0 or less: from the first tick.
  std::int64_t start_tick = 0;
  // Length of the window after start_tick (the window holds active_ticks + 1 ticks).
  std::int64_t active_ticks = 0;
  // The window has no end.
  bool endless = false;
  // In its window this tick; cleared when the state is left.
  bool active = false;

  using CollisionBox::can_draw_box;
  // With the player's hitbox display on: exactly while active; otherwise the base's rule.
  bool can_draw_box(bool show_hitboxes) const { return show_hitboxes ? active : can_draw_box(); }
};

}  // namespace sim
