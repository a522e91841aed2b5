/*
 * Runs the throw as a timeline of frame methods that walk, step and slam. Frame 0 notes whether a
 * combo is running, and that choice decides which hitbox both slams use. With single_hit, frame 0
 * jumps ahead in the timeline, and frame 32 starts a wait that the tick carries out by setting
 * current_tick back.
 */
#include "characters/robo/GroundSlam.h"
#include "sim/object/BaseObj.h"

#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::robo {

void GroundSlam::walk(Fixed speed) {
  if (host) host->apply_force_relative(speed, Fixed::zero());
}

// The order of the hitbox nodes matters: the first is for a fresh throw, the second for one in a
// combo. The chosen box hits the opponent directly and both are then switched off, so neither
// stays active after the slam. If the chosen box is missing, the particle and screen bump still
// happen.
void GroundSlam::slam() {
  if (!host) return;
  spawn_particle_relative(particle_scene, particle_position);
  sim::Hitbox* no_combo = all_hitbox_nodes.size() > 0 ? all_hitbox_nodes[0] : nullptr;
  sim::Hitbox* combo = all_hitbox_nodes.size() > 1 ? all_hitbox_nodes[1] : nullptr;
  sim::Hitbox* chosen = is_in_combo ? combo : no_combo;
  if (sim::BaseObj* victim = host->get_opponent(); chosen && victim) {
    activate_hitbox(*chosen);
    chosen->hit(*victim);
  }
  for (sim::Hitbox* box : {no_combo, combo})
    if (box) box->deactivate();
  host->screen_bump({Fixed::zero(), Fixed::from_int(-1)}, Fixed::from_int(20),
                    Fixed::from_int(20) / Fixed::from_int(60));
}

sim::StateResult GroundSlam::_frame_0() {
  walk(WALK_BACK_SPEED);
  const auto* f = dynamic_cast<const sim::Fighter*>(host);
  // Read once, so a first slam that raises the count cannot change the box used by the second.
  is_in_combo = f && f->combo_count != 0;
  single_hit_turned = false;
  if (single_hit) current_tick = SINGLE_HIT_START_TICK;
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_7() {
  // Over a full run the steps at frames 7, 21, 28 and 39 go back, forward, back and forward, and
  // add up to zero.
  if (host) host->move_directly_relative(-SLAM_STEP, 0);
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_16() {
  walk(WALK_FORWARD_SPEED);
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_21() {
  slam();
  if (host) host->move_directly_relative(SLAM_STEP, 0);
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_28() {
  walk(WALK_BACK_SPEED);
  if (host) host->move_directly_relative(-SLAM_STEP, 0);
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_32() {
  if (!single_hit || !host || single_hit_turned) return std::nullopt;
  single_hit_turned = true;
  single_hit_wait_ticks = SINGLE_HIT_WAIT_TICKS;
  host->turn_around();
  const sim::StateInterface* before = host->previous_state();
  const engine::Variant reversing = before ? before->get("reversing_command_grab") : engine::Variant();
  // Comes on top of turn_around, so the facing is reversed once more when the grab asked for it.
  if (reversing.is_bool() && reversing.as_bool()) host->set_facing(-host->get_facing_int());
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_36() {
  walk(WALK_FORWARD_SPEED);
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_39() {
  if (host) host->move_directly_relative(SLAM_STEP, 0);
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_40() {
  slam();
  _release();
  return std::nullopt;
}

sim::StateResult GroundSlam::_frame_44() {
  walk(WALK_BACK_SPEED);
  return std::nullopt;
}

sim::StateResult GroundSlam::_tick() {
  // Each waiting tick uses up one count and puts current_tick back: a count of 3 does so three
  // times, then the timeline goes on.
  if (single_hit_wait_ticks > 0) {
    --single_hit_wait_ticks;
    current_tick = SINGLE_HIT_WAIT_TICK;
  }
  return std::nullopt;
}

void GroundSlam::_exit() {
  ThrowState::_exit();
  is_in_combo = false;
}

}  // namespace characters::robo
