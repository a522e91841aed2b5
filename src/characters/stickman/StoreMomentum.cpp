/*
 * Turns the ninja's velocity into stored momentum on frame 1 and stops it, then runs friction,
 * gravity and forces each tick.
 */
#include "characters/stickman/StoreMomentum.h"

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult StoreMomentum::_frame_1() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  const sim::FixedVec2 vel = n->get_vel();
  // Magnitudes are added, so the direction of travel is lost: at 0.9, an x velocity of -10 adds 9.
  // The velocity is read before reset_momentum clears it.
  n->stored_momentum_x += sim::FixedMath::abs(vel.x) * STORE_MODIFIER;
  n->stored_momentum_y += sim::FixedMath::abs(vel.y) * STORE_MODIFIER;
  n->reset_momentum();
  n->momentum_stores = 1;
  n->stored_speed_1 = sim::FixedMath::vec_len(n->stored_momentum_x, n->stored_momentum_y);
  return std::nullopt;
}

sim::StateResult StoreMomentum::_tick() {
  host->apply_fric();
  host->apply_grav();
  host->apply_forces();
  return std::nullopt;
}

bool StoreMomentum::is_usable() const {
  const Ninja* n = host ? ninja_owner(*host) : nullptr;
  return CharacterState::is_usable() && n &&
         (n->momentum_stores < NinjaConstants::MAX_MOMENTUM_STORES || n->infinite_resources);
}

}  // namespace characters::stickman
