/*
 * Slides on the host's forces under its own friction and speed cap, with projectile
 * invulnerability between frames 2 and 13 given the initiative.
 */
#include "characters/stickman/SlideKick.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"

namespace characters::stickman {

sim::StateResult SlideKick::_frame_0() {
  const sim::Fighter* f = fighter();
  // The slower value 3 also applies when there is no fighter.
  force_tick = f && f->initiative ? 1 : 3;
  return std::nullopt;
}

sim::StateResult SlideKick::_frame_2() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  if (n->initiative) n->start_projectile_invulnerability();
  if (n->reverse_state && n->combo_count <= 0) n->add_penalty(25);
  return std::nullopt;
}

sim::StateResult SlideKick::_frame_13() {
  // Runs whether or not frame 2 began the invulnerability.
  host->end_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult SlideKick::_tick() {
  host->apply_forces_no_limit();
  host->apply_x_fric(X_FRIC);
  // Capping last keeps the tick's final speed within the limit.
  host->limit_speed(SPEED_LIMIT);
  return std::nullopt;
}

}  // namespace characters::stickman
