/*
 * Leaps at a fixed velocity, then returns the followup that the data picked on entry. _enter()
 * settles level, down, advantage and fallback_state, and _tick() reads them without looking at the
 * data again. The leap ends at a wall, near the end of the animation or, for down, at DOWN_TICK.
 * Throw invulnerability starts at frame 0 and projectile invulnerability at frame 2; frame 8 ends
 * both.
 */
#include "characters/mutant/WallTrick.h"

#include <algorithm>

#include "characters/mutant/MoveData.h"
#include "characters/mutant/Mutant.h"
#include "sim/fixed/FixedMath.h"
#include "sim/fixed/FixedVec2.h"

namespace characters::mutant {

namespace {

// Normalising makes x and y a mere ratio: (3, -4) at speed 10 would give (6, -8), and facing -1
// turns that into (-6, -8).
sim::FixedVec2 leap(bool level, std::int64_t facing) {
  const Fixed x = level ? WallTrickConstants::MOVE_X_1 : WallTrickConstants::MOVE_X_2;
  const Fixed y = level ? WallTrickConstants::MOVE_Y_1 : WallTrickConstants::MOVE_Y_2;
  const Fixed speed = level ? WallTrickConstants::MOVE_SPEED_1 : WallTrickConstants::MOVE_SPEED_2;
  const sim::FixedVec2 v = sim::FixedMath::normalized_vec_times(x, y, speed);
  return {v.x * Fixed::from_int(facing), v.y};
}

}  // namespace

// The level test comes first, so (1, 0) and (0, 0) take the straight pounce. Of the rest, (1, -1)
// is diagonal, while (0, 1) and (0, -1) fall through to the last.
std::string WallTrick::followup_for(std::int64_t x, std::int64_t y) {
  if (y == 0) return "WallTrickFollowup";
  if (x == 1 || x == -1) return "WallTrickFollowup2";
  return "WallTrickFollowup3";
}

sim::StateResult WallTrick::_enter() {
  sim::Fighter* f = fighter();
  const bool has_data = data.is_dictionary();
  // Clamping reduces larger values to a direction: (100, -100) becomes (1, -1).
  const std::int64_t x = has_data ? std::clamp<std::int64_t>(data_part(data, "x"), -1, 1) : 1;
  const std::int64_t y = has_data ? std::clamp<std::int64_t>(data_part(data, "y"), -1, 1) : 0;
  advantage = 0;
  if (f) {
    f->reset_momentum();
    const std::int64_t wall = f->touching_which_wall();
    if (wall != 0 && wall != f->get_facing_int()) advantage = AIR_ADVANTAGE;
  }
  level = y == 0;
  down = x == 0 && y == 1;
  fallback_state = followup_for(x, y);
  return BeastState::_enter();
}

sim::StateResult WallTrick::_frame_0() {
  if (sim::Fighter* f = fighter()) f->start_throw_invulnerability();
  if (auto* m = dynamic_cast<Mutant*>(fighter()); m && m->is_neutral_juke()) m->juke_ticks += JUKE_EXTENSION;
  return std::nullopt;
}

sim::StateResult WallTrick::_frame_2() {
  if (sim::Fighter* f = fighter()) f->start_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult WallTrick::_frame_8() {
  if (sim::Fighter* f = fighter()) {
    f->end_throw_invulnerability();
    f->end_projectile_invulnerability();
  }
  return std::nullopt;
}

sim::StateResult WallTrick::_tick() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  const std::int64_t facing = f->get_facing_int();
  const sim::FixedVec2 v = leap(level, facing);
  // The advantage shifts the particle, the leap and the first wall check together.
  const std::int64_t jump = JUMP_TICK - advantage;
  if (current_tick == jump && !particle_scene.empty())
    spawn_particle_relative(particle_scene, {Fixed::from_int(PARTICLE_AHEAD * facing), Fixed::zero()}, v);
  // Rewriting the velocity each tick keeps the leap straight and drops whatever changed it since
  // the last tick.
  if (current_tick >= jump) f->set_vel(v.x, v.y);
  // The leap gets one tick before a wall can end it, since the mutant may already be touching one
  // when it starts.
  if (current_tick >= jump + 1) {
    const bool at_wall = !f->is_grounded() && f->touching_which_wall() != 0;
    if (at_wall || current_tick >= anim_length - 1 || (down && current_tick >= DOWN_TICK))
      return fallback_state;
  }
  return BeastState::_tick();
}

// Drops the leap's speed so that the next state does not inherit it.
void WallTrick::_exit() {
  if (sim::Fighter* f = fighter()) f->reset_momentum();
  BeastState::_exit();
}

}  // namespace characters::mutant
