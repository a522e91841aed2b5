/*
 * Lunges on frame 1 and holds throw invulnerability from frame 2 to frame 7. GroundSlam reads
 * reversing_command_grab from this state by its name, so renaming the field means changing the
 * string there.
 */
#include "characters/robo/CommandGrab.h"

#include "characters/robo/Robot.h"

namespace characters::robo {

sim::StateResult CommandGrab::_enter() {
  reversing_command_grab = data.is_bool() && data.as_bool();
  return std::nullopt;
}

sim::StateResult CommandGrab::_frame_1() {
  if (host) host->move_directly_relative(LUNGE, 0);
  return std::nullopt;
}

sim::StateResult CommandGrab::_frame_2() {
  if (host) host->start_throw_invulnerability();
  return std::nullopt;
}

sim::StateResult CommandGrab::_frame_7() {
  if (host) host->end_throw_invulnerability();
  return std::nullopt;
}

void CommandGrab::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  // The count is tested before the base handler runs, so the proration is already in place when
  // that handler deals with the hit.
  if (Robot* r = robot(); r && r->combo_count == 0) {
    r->combo_proration = COMMAND_GRAB_PRORATION;
    r->combo_proration_set = true;
  }
  RobotState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::robo
