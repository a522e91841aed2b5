#pragma once
// The robot's falls and air moves: its fall (interruptible every 10 ticks while flying, and handing a
// flight begun in it to the flying fall), the flying fall, the plummet (a straight drop at a fixed
// speed), the clap jump and its landing, the ground pound and the taunt (long on the ground, short in
// the air, and free of sadness when begun in a combo).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"
#include "sim/states/Fall.h"
#include "sim/states/Taunt.h"

namespace characters::robo {

class RobotFall : public sim::Fall {
  STILLFRAME_NODE(RobotFall)

  RobotFall() = default;
  explicit RobotFall(std::string name) : Fall(std::move(name)) {}

  static constexpr std::int64_t IASA = 11;
  static constexpr std::int64_t FLYING_IASA = 10;
  static constexpr std::int64_t FLYING_INTERRUPT_EVERY = 10;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

// The fall of a flight chosen while falling: the robot flies on in it, its next turn coming at the
// end of the state rather than every 10 ticks; it lands as soon as it touches the ground, and once
// the flight is over it falls on as the ordinary fall.
class FlyFall : public sim::Fall {
  STILLFRAME_NODE(FlyFall)

  FlyFall() = default;
  explicit FlyFall(std::string name) : Fall(std::move(name)) {}

  static constexpr std::int64_t IASA = 15;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
};

class Plummet : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(Plummet)

  Plummet() = default;
  explicit Plummet(std::string name) : RobotState(std::move(name)) {}

  static constexpr Fixed KEEP_X = Fixed::from_text("0.05");
  static constexpr std::int64_t PARRIED_HITLAG = 4;

  bool descending = false;
  bool apply_gravity = false;

  sim::StateResult _tick() override;
  void on_got_perfect_parried() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
};

class ClapJump : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(ClapJump)

  ClapJump() = default;
  explicit ClapJump(std::string name) : RobotState(std::move(name)) {}

  static constexpr Fixed FORCE = Fixed::from_text("8.0");
  static constexpr Fixed BEHIND_X = Fixed::from_text("-0.55");
  static constexpr std::int64_t HOLD_FROM = 10;

  bool jumping = false;
  Fixed grav;
  Fixed max_fall_speed;
  std::int64_t auto_lag = CLAP_AUTO_LAG;

  // The jump's force along the facing (x) and up, for a chosen direction behind the robot or not.
  static sim::FixedVec2 jump_force(bool behind);

  sim::StateResult _tick() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_2();
  sim::StateResult _frame_3();
  sim::StateResult _frame_7();

 private:
  bool is_auto() const;
};

class ClapLand : public RobotState {
  STILLFRAME_NODE(ClapLand)

  ClapLand() = default;
  explicit ClapLand(std::string name) : RobotState(std::move(name)) {}

  sim::StateResult _frame_0();
};

class GroundPound : public RobotState {
  STILLFRAME_NODE(GroundPound)

  GroundPound() = default;
  explicit GroundPound(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t LAST_HITBOX_TICKS = 3;

  sim::StateResult _frame_0();
};

class RobotTaunt : public sim::Taunt {
  STILLFRAME_NODE(RobotTaunt)

  RobotTaunt() = default;
  explicit RobotTaunt(std::string name) : Taunt(std::move(name)) {}

  static constexpr std::int64_t GROUNDED_LENGTH = 45;
  static constexpr std::int64_t AERIAL_LENGTH = 11;

  // Set on entry: false for a taunt begun in the robot's combo, which then takes no sadness penalty.
  bool can_apply_sadness = true;

  sim::StateResult _enter() override;
  void _exit() override;
};

}  // namespace characters::robo
