/*
 * Spends a burst on entry and starts invulnerability, which frame 15 ends. That frame also sets
 * started_falling, which the tick passes to BurstMotion with the current tick to drive the
 * movement. Entry clears the flag, so a reused state does not begin already falling.
 */
#include "sim/states/OffensiveBurst.h"

#include "sim/fighter/Fighter.h"
#include "sim/states/Burst.h"

namespace sim {

StateResult OffensiveBurst::_enter() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->use_burst();
  f->start_projectile_invulnerability();
  f->update_grounded();
  started_falling = false;
  f->start_invulnerability();
  return std::nullopt;
}

StateResult OffensiveBurst::_frame_15() {
  if (Fighter* f = fighter()) f->end_invulnerability();
  started_falling = true;
  return std::nullopt;
}

StateResult OffensiveBurst::_tick() {
  if (Fighter* f = fighter()) BurstMotion::tick(*f, current_tick, started_falling);
  return std::nullopt;
}

bool OffensiveBurst::is_usable() const {
  Fighter* f = fighter();
  if (!f || !f->burst_enabled) return false;
  // Only while pressing: the last hit landed on the opponent (or ourselves), or a combo is going.
  if (!f->hit_fighter_last() && f->combo_count <= 0) return false;
  return f->bursts_available > 0 && CharacterState::is_usable();
}

void OffensiveBurst::_on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) {
  CharacterState::_on_hit_something(obj, hitbox);
  Fighter* f = fighter();
  // The pointer cast gives null for anything but a Fighter, so hitting another object leaves
  // burst_cancel_combo as it was.
  if (f && dynamic_cast<Fighter*>(&obj)) f->burst_cancel_combo = true;
}

}  // namespace sim
