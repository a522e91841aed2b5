/*
 * Fires the fan from a countdown. Frame 5 loads thorns_left and _tick() spends it, turning the
 * remaining count into a fan index and that index into an angle. The names of the spawned thorns
 * are collected in the mutant's thorn_set, which each volley starts anew.
 */
#include "characters/mutant/ThornBarrage.h"

#include "characters/mutant/CausticThorn.h"
#include "characters/mutant/Mutant.h"
#include "sim/fixed/FixedMath.h"

namespace characters::mutant {

using sim::FixedMath;

namespace {
constexpr std::int64_t LAST_INDEX = ThornBarrageConstants::NUM_PROJECTILES - 1;
}

sim::StateResult ThornBarrage::_enter() {
  // Drops what an interrupted volley left over, so nothing is released before frame 5.
  thorns_left = 0;
  return std::nullopt;
}

// Index 0 gives ARC / 2 and the last index -ARC / 2, with AIM added by facing; facing flips the
// aim but not the order of the arc. The air variant negates the sum, as its base direction is
// straight down instead of straight up.
Fixed ThornBarrage::thorn_angle(std::int64_t index, std::int64_t facing) const {
  const Fixed half_arc = ARC / Fixed::from_int(2);
  const Fixed r = Fixed::from_int(index) / Fixed::from_int(LAST_INDEX);
  Fixed degrees = FixedMath::lerp_string(half_arc, -half_arc, r) + AIM * Fixed::from_int(facing);
  if (air) degrees = -degrees;
  return FixedMath::deg2rad(degrees);
}

sim::StateResult ThornBarrage::_frame_5() {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return std::nullopt;
  thorns_left = NUM_PROJECTILES;
  m->thorn_set = engine::Array();
  m->play_sound("HitBass");
  if (air) m->apply_force(0, JUMP_FORCE);
  return std::nullopt;
}

sim::StateResult ThornBarrage::_tick() {
  auto* m = dynamic_cast<Mutant*>(fighter());
  // Counting down from 6 gives indices 0, 1 .. 5 with facing above zero and 5, 4 .. 0 otherwise.
  for (std::int64_t n = 0; m && n < PROJECTILES_PER_FRAME && thorns_left > 0; ++n) {
    const std::int64_t facing = m->get_facing_int();
    // The same fan either way: facing left walks it from the other end.
    const std::int64_t index = facing > 0 ? NUM_PROJECTILES - thorns_left : thorns_left - 1;
    const Fixed angle = thorn_angle(index, facing);
    const sim::FixedVec2 dir = FixedMath::rotate_vec(Fixed::zero(), Fixed::from_int(air ? 1 : -1), angle);
    // Counted before the spawn is checked, so a thorn that fails to spawn leaves a gap in the fan
    // and is not retried.
    --thorns_left;
    auto* thorn =
        dynamic_cast<CausticThorn*>(m->spawn_object(projectile, SPAWN_X, air ? AIR_SPAWN_Y : SPAWN_Y));
    if (!thorn) continue;
    thorn->set_flight(dir, angle);
    m->thorn_set.push_back(thorn->obj_name);
  }
  return BeastState::_tick();
}

}  // namespace characters::mutant
