/*
 * Flies the pounce on a velocity worked out once, on entry, and set again each tick from MOVE_TICK
 * on. The tick looks for the floor first and returns the next state at once; only then does it
 * look for a wall or a miss, which queue a change instead. The hit and block callbacks share one
 * flag with the tick: once set, it turns the wall and miss checks off and picks the plain landing.
 */
#include "characters/mutant/WallTrickFollowup.h"

#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/CharacterHurtState.h"

namespace characters::mutant {

std::int64_t wall_bounce(std::int64_t wall) {
  using Bounce = sim::CharacterHurtState::BOUNCE;
  return static_cast<std::int64_t>(wall < 0 ? Bounce::LEFT_WALL : Bounce::RIGHT_WALL);
}

sim::StateResult WallTrickFollowup::_enter() {
  hit_opponent = false;
  const sim::Fighter* f = fighter();
  // Only the ratio of the two settings counts: 2 and 0.5 at speed 37 give about 35.9 across and 9
  // down.
  const sim::FixedVec2 v = sim::FixedMath::normalized_vec_times(move_x_, move_y_, move_speed);
  move = {v.x * Fixed::from_int(f ? f->get_facing_int() : 1), v.y};
  return BeastState::_enter();
}

sim::StateResult WallTrickFollowup::_frame_0() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  // Touching the right wall (1) turns the fighter to -1, away from it; reverse_state turns it to
  // the wall instead.
  if (const std::int64_t wall = f->touching_which_wall(); wall != 0)
    f->set_facing(f->reverse_state ? wall : -wall, true);
  return std::nullopt;
}

sim::StateResult WallTrickFollowup::_tick() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (current_tick >= MOVE_TICK) {
    f->set_vel(move.x, move.y);
    // Heights above the floor are negative, so this also lands a fighter less than FLOOR_HEIGHT
    // up, then snaps it to 0.
    if (f->is_grounded() || f->get_pos().y > -FLOOR_HEIGHT) {
      f->set_pos(f->get_pos().x, 0);
      return std::string(hit_opponent || move.x.is_zero() ? "Landing" : "PounceFailRoll");
    }
  }
  if (!hit_opponent && !move.x.is_zero()) {
    const std::int64_t wall = f->touching_which_wall();
    // The wall must be on the side faced, so the one just left behind does not count.
    if (wall != 0 && wall == f->get_facing_int()) {
      queue_state_change("WallSlam", engine::Variant(wall_bounce(wall)));
    } else if (wall == 0 && current_tick > MISS_TICK) {
      queue_state_change("PounceFailRoll");
    }
  }
  return BeastState::_tick();
}

void WallTrickFollowup::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  BeastState::_on_hit_something(obj, hitbox);
  if (dynamic_cast<sim::Fighter*>(&obj)) hit_opponent = true;
}

void WallTrickFollowup::on_got_blocked() {
  BeastState::on_got_blocked();
  // A blocked pounce counts as a hit, so it does not end in the failed roll.
  hit_opponent = true;
}

void WallTrickFollowup::_exit() {
  if (sim::Fighter* f = fighter()) {
    f->set_vel(move.x, move.y);
    if (f->is_grounded()) f->set_vel(move.x * GROUND_EXIT_X, move.y);
  }
  BeastState::_exit();
}

}  // namespace characters::mutant
