/*
 * Copies the ninja's fields into a plain value and reduces its current state to two parry flags,
 * so later reads need no access to the fighter.
 */
#include "app/characters/stickman/NinjaPanelState.h"

#include "characters/stickman/Ninja.h"
#include "sim/states/GroundedParryState.h"

namespace app {

namespace {

double shown(sim::Fixed value) { return static_cast<double>(value.raw()) / sim::Fixed::UNITS_PER_ONE; }

}  // namespace

NinjaPanelState NinjaPanelState::of(const characters::stickman::Ninja& ninja) {
  NinjaPanelState s;
  s.momentum_stores = ninja.momentum_stores;
  s.bomb_thrown = ninja.bomb_thrown;
  s.hook_active = ninja.hook_active();
  s.hook_locked = ninja.hook_locked();
  s.pulling = ninja.pulling;
  s.combo_count = ninja.combo_count;
  // A direction of 0 becomes 1, so the stored value is -1 or 1.
  s.opponent_dir = ninja.get_opponent_dir() < 0 ? -1 : 1;
  const sim::StateInterface* state = ninja.current_state();
  // The cast of a null state gives null, leaving both flags false. in_parry is tested by class
  // name, separately from this cast.
  const auto* parry = dynamic_cast<const sim::GroundedParryState*>(state);
  s.disable_aerial_movement = parry && parry->disable_aerial_movement;
  s.in_parry = state && state->is_class("ParryState");
  s.stored_speed[0] = shown(ninja.stored_speed_1);
  s.stored_speed[1] = shown(ninja.stored_speed_2);
  s.stored_speed[2] = shown(ninja.stored_speed_3);
  return s;
}

}  // namespace app
