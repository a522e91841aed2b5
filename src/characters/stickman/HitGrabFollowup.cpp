/*
 * Applies the bleed rule once per throw, from whichever comes first: a release seen in the tick or
 * a hit on the opponent.
 */
#include "characters/stickman/HitGrabFollowup.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult HitGrabFollowup::_frame_0() {
  host->play_sound("Swish");
  return std::nullopt;
}

sim::StateResult HitGrabFollowup::_frame_6() {
  host->play_sound("Swish");
  return std::nullopt;
}

sim::StateResult HitGrabFollowup::_enter() {
  // Cleared on each entry, or a second use of this state would never land.
  landed_ = false;
  return ThrowState::_enter();
}

sim::StateResult HitGrabFollowup::_tick() {
  sim::StateResult result = ThrowState::_tick();
  if (released && !landed_) on_landed();
  return result;
}

void HitGrabFollowup::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& /*hitbox*/) {
  Ninja* n = ninja_owner(*host);
  if (n && &obj == n->opponent() && !landed_) on_landed();
}

void HitGrabFollowup::on_landed() {
  landed_ = true;
  Ninja* n = ninja_owner(*host);
  if (!n) return;
  // A second HitGrab in the combo makes the count 2, so it neither starts nor renews the bleed.
  const engine::Variant count = n->combo_moves_used.get("HitGrab");
  if (count.is_int() && count.as_int() == 1)
    n->skull_shaker_bleed_ticks = NinjaConstants::SKULL_SHAKER_BLEED_TICKS;
}

}  // namespace characters::stickman
