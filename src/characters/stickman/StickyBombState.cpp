/*
 * Throws one bomb at THROW_TICK and carries the ninja through its fall until the ground ends the
 * state as "Landing". The data_on test picks both whether the enter force applies and which
 * gravity runs.
 */
#include "characters/stickman/StickyBombState.h"

#include "characters/stickman/Ninja.h"
#include "characters/stickman/StickyBomb.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult StickyBombState::_frame_0() {
  if (Ninja* n = ninja_owner(*host)) n->colliding_with_opponent = false;
  return std::nullopt;
}

void StickyBombState::apply_enter_force() {
  if (data_on()) CharacterState::apply_enter_force();
}

sim::StateResult StickyBombState::_tick() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  if (current_tick == THROW_TICK) {
    if (sim::BaseObj* bomb = n->spawn_object(BOMB_SCENE, THROW_X, 0)) {
      // Recorded only when the spawn gave an object, so a failed spawn leaves the ninja's bomb
      // fields as they were.
      n->bomb_thrown = true;
      n->bomb_projectile = bomb->obj_name;
      const sim::FixedVec2 v = sim::FixedMath::normalized_vec_times(
          THROW_DIR_X * Fixed::from_int(n->get_facing_int()), THROW_DIR_Y, THROW_SPEED);
      bomb->apply_force(v.x, v.y);
    }
  }
  // Waits past LANDING_AFTER_TICK because a throw begun on the ground would otherwise land at
  // once; the tick that lands applies no forces.
  if (current_tick > LANDING_AFTER_TICK && n->is_grounded()) return std::string("Landing");
  if (data_on()) {
    n->apply_grav_custom(GRAV, FALL_SPEED);
  } else {
    n->apply_grav();
  }
  n->apply_fric();
  n->apply_forces();
  return std::nullopt;
}

bool StickyBombState::is_usable() const {
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  return CharacterState::is_usable() && n && n->bomb_ready();
}

bool StickyBombState::data_option_shown(const std::string& name) const {
  return name != "Jump" || !host || !host->is_grounded();
}

}  // namespace characters::stickman
