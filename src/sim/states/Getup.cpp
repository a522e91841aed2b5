/*
 * Pins a knocked-down fighter to the floor at frame 0, slows its slide each tick and clears the
 * lying flags on exit. init keeps a copy of endless because _tick overwrites it at zero health,
 * and _enter restores it.
 */
#include "sim/states/Getup.h"

#include "sim/fighter/Fighter.h"

namespace sim {

void Getup::init() {
  CharacterState::init();
  endless_setting_ = endless;
}

StateResult Getup::_enter() {
  endless = endless_setting_;
  return std::nullopt;
}

StateResult Getup::_frame_0() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  // Only vertical speed is dropped; the horizontal speed is the slide that _tick slows.
  f->set_vel(f->get_vel().x, Fixed::zero());
  f->set_grounded(true);
  f->set_y(0);
  f->on_the_ground = true;
  f->colliding_with_opponent = false;
  f->play_sound(BASS_SOUND);
  f->screen_bump({Fixed::zero(), -Fixed::one()}, Fixed::from_int(hard ? HARD_SHAKE_AMOUNT : SHAKE_AMOUNT),
                 hard ? HARD_SHAKE_TIME : SHAKE_TIME);
  return std::nullopt;
}

StateResult Getup::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->apply_x_fric(GROUND_FRIC);
  f->apply_forces_no_limit();
  if (f->hp <= 0) endless = true;
  return std::nullopt;
}

void Getup::_exit() {
  Fighter* f = fighter();
  if (!f) return;
  f->on_the_ground = false;
  f->colliding_with_opponent = true;
}

}  // namespace sim
