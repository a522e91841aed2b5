/*
 * Bends the timing, protection or momentum of single attacks, mostly by rewriting current_tick or
 * reading the robot's initiative.
 */
#include "characters/robo/RobotStrikes.h"

#include "characters/robo/Robot.h"
#include "sim/fixed/FixedMath.h"

namespace characters::robo {

sim::StateResult Lariat::_frame_4() {
  if (Robot* r = robot(); r && r->initiative) r->start_aerial_attack_invulnerability();
  return std::nullopt;
}

sim::StateResult Lariat::_frame_11() {
  // Runs with or without initiative, although _frame_4 starts the immunity only with it.
  if (host) host->end_aerial_attack_invulnerability();
  return std::nullopt;
}

void SawBlade::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  RobotState::_on_hit_something(obj, hitbox);
  if (!host) return;
  const sim::FixedVec2 push =
      sim::FixedMath::normalized_vec_times(-Fixed::one(), Fixed::one(), PUSH_BACK_AMOUNT);
  host->apply_force_relative(push.x, push.y);
}

sim::StateResult SideKick::_tick() {
  const Robot* r = robot();
  if (!r || current_tick != CHECK_TICK) return std::nullopt;
  // Written both ways, so a value from an earlier use does not linger.
  self_hit_cancellable = r->initiative;
  if (r->initiative) current_tick = SKIP_TO_TICK;
  return std::nullopt;
}

sim::StateResult FastDriveCancel::_tick() {
  const Robot* r = robot();
  // Stepping back to 2 brings tick 3 round again until turn_frames reaches 10.
  if (r && current_tick == HOLD_TICK && r->turn_frames < TURN_FRAMES) current_tick = HOLD_TICK - 1;
  return std::nullopt;
}

}  // namespace characters::robo
