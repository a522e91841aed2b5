/*
 * Starts the magnet on frame 0 and, during a combo, lets the robot interrupt the move early.
 */
#include "characters/robo/Magnetize.h"

#include "characters/robo/Robot.h"

namespace characters::robo {

sim::StateResult Magnetize::_frame_0() {
  if (Robot* r = robot()) r->start_magnetizing();
  return std::nullopt;
}

sim::StateResult Magnetize::_tick() {
  // Tested on this one tick, so a combo that starts later does not open the interrupt.
  if (const Robot* r = robot(); r && current_tick == COMBO_INTERRUPT_TICK && r->combo_count > 0)
    enable_interrupt();
  return std::nullopt;
}

bool Magnetize::is_usable() const {
  const Robot* r = robot();
  return RobotState::is_usable() && r && r->magnet_ticks_left <= 0 && r->grenade() != nullptr;
}

}  // namespace characters::robo
