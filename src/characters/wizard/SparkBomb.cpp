/*
 * Steers the bomb tick by tick and turns its explosion into movement for the wizard.
 * SparkBombDefault serves both the unarmed and the armed phase, told apart by its armed flag, and
 * moves from one to the other by returning a state name. A manual detonation just sets a countdown
 * on the bomb, which the armed phase runs down before calling explode again. SparkBombExplode then
 * finds the owner and applies the push and speed.
 */
#include "characters/wizard/SparkBomb.h"

#include "characters/HurtboxCentre.h"
#include "characters/wizard/Wizard.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/MatchContext.h"

namespace characters::wizard {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

FixedVec2 pos_of(const sim::BaseObj& obj) {
  const engine::Vector2i p = obj.get_pos();
  return {Fixed::from_int(p.x), Fixed::from_int(p.y)};
}

}  // namespace

void SparkBomb::init() {
  BaseProjectile::init();
  add_to_group("SparkBomb");
}

void SparkBomb::explode(bool manual) {
  if (manual) {
    // Starts the countdown without changing state; SparkBombDefault::_tick does that when it
    // reaches 0. The exploded flag is set at once either way.
    delay_ticks = DELAY_TICKS;
  } else {
    change_state("Explode");
  }
  exploded = true;
}

std::uint32_t SparkBomb::state_hash() const {
  return engine::value_hash(
      engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), exploded, armed, delay_ticks});
}

sim::StateResult SparkBombDefault::_enter() {
  // Copies the state's setting to the bomb, where it is part of state_hash.
  if (auto* bomb = dynamic_cast<SparkBomb*>(host)) bomb->armed = armed;
  return std::nullopt;
}

sim::StateResult SparkBombDefault::_tick() {
  auto* bomb = dynamic_cast<SparkBomb*>(host);
  if (!bomb || bomb->disabled) return std::nullopt;
  if (!armed && current_tick >= arming_time) return std::string("Armed");
  const sim::BaseObj* target = bomb->get_opponent();
  if (armed) {
    // Counts down in the armed phase alone, so a bomb detonated early first finishes arming. A
    // delay of 2 goes to 1 on the first armed tick and to 0 on the second, which explodes it.
    if (bomb->delay_ticks > 0 && --bomb->delay_ticks == 0 && bomb->exploded) {
      bomb->explode();
      return std::nullopt;
    }
    if (target) {
      const FixedVec2 here = pos_of(*bomb);
      const FixedVec2 there = centre_of(*target);
      if (FixedMath::vec_dist(here.x, here.y, there.x, there.y) < ACTIVATE_DISTANCE) {
        // A running countdown is left to finish. The return applies either way, so a bomb this
        // close to its target stops steering.
        if (!bomb->detonation_pending()) bomb->explode();
        return std::nullopt;
      }
    }
  }
  if (bomb->match()) {
    const FixedVec2 here = centre_of(*bomb);
    // Each live bomb closer than AVOID_DISTANCE adds its own step away, which keeps a group from
    // merging while all chase the same target.
    for (sim::BaseObj* other : bomb->match()->objects()) {
      if (!other || other == bomb || other->disabled || !other->is_in_group("SparkBomb")) continue;
      const FixedVec2 there = centre_of(*other);
      if (FixedMath::vec_dist(here.x, here.y, there.x, there.y) >= AVOID_DISTANCE) continue;
      const FixedVec2 away = FixedMath::normalized_vec_times(here.x - there.x, here.y - there.y, AVOID_SPEED);
      bomb->move_directly(away.x, away.y);
    }
  }
  if (target) {
    const FixedVec2 here = pos_of(*bomb);
    const FixedVec2 there = centre_of(*target);
    const FixedVec2 step = FixedMath::normalized_vec_times(
        there.x - here.x, there.y + Fixed::from_int(TARGET_DROP) - here.y, MOVE_SPEED);
    bomb->move_directly(step.x, step.y);
  }
  bomb->apply_x_fric(Y_FRIC);
  bomb->apply_y_fric(Y_FRIC);
  bomb->apply_forces_no_limit();
  // The end of the lifetime does not cut a pending detonation short.
  if (current_tick >= lifetime && !bomb->detonation_pending()) bomb->explode();
  return std::nullopt;
}

sim::StateResult SparkBombExplode::_frame_1() {
  Wizard* w = host ? wizard_owner(*host) : nullptr;
  if (!w) return std::nullopt;
  const FixedVec2 bomb = centre_of(*host);
  const FixedVec2 me = centre_of(*w);
  if (FixedMath::vec_dist(bomb.x, bomb.y, me.x, me.y) < PUSH_DISTANCE) {
    // Points from the bomb to the wizard, so one standing above it is thrown upward.
    const FixedVec2 away = FixedMath::normalized_vec_times(me.x - bomb.x, me.y - bomb.y, PUSH_SPEED);
    w->apply_force(away.x, away.y);
    w->unlock_achievement("ACH_SPARK_JUMP");
  }
  return std::nullopt;
}

sim::StateResult SparkBombExplode::_frame_2() {
  // Added rather than set, so a second explosion extends the time still left.
  if (Wizard* w = host ? wizard_owner(*host) : nullptr) w->spark_speed_frames += Wizard::SPARK_SPEED_FRAMES;
  return std::nullopt;
}

sim::StateResult SparkBombExplode::_frame_16() {
  if (host) host->disable();
  return std::nullopt;
}

}  // namespace characters::wizard
