#pragma once
// The knockdown states ("Knockdown", and "HardKnockdown" with `hard` set): the fighter lies on the
// ground and slides to a stop; only hits that reach a lying fighter touch it (the object's is_otg).
// A knocked-out fighter stays down: with no health left the state no longer ends by its length.

#include <cstdint>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterState.h"

namespace sim {

class Getup : public CharacterState {
  STILLFRAME_NODE(Getup)

  static constexpr Fixed GROUND_FRIC = Fixed::from_text("0.125");
  static constexpr const char* BASS_SOUND = "HitBass";
  // The upward screen shake of landing: amount and seconds, soft and hard.
  static constexpr std::int64_t SHAKE_AMOUNT = 6;
  static constexpr Fixed SHAKE_TIME = Fixed::from_text("0.25");
  static constexpr std::int64_t HARD_SHAKE_AMOUNT = 7;
  static constexpr Fixed HARD_SHAKE_TIME = Fixed::from_text("0.35");

  Getup() = default;
  explicit Getup(std::string name) : CharacterState(std::move(name)) {}

  bool hard = false;

  void init() override;
  StateResult _enter() override;
  StateResult _frame_0();
  StateResult _tick() override;
  void _exit() override;

 private:
  // The scene's own endless setting, which a knock-out overrides only for that stay on the ground.
  bool endless_setting_ = false;
};

}  // namespace sim
