#pragma once
// The Drive stance's states. DriveForward drives along the facing ("DriveForward", dir 1),
// backward ("DriveBackward", dir -1) or stands ("DriveIdle", dir 0); turning from backward to forward
// stalls first, and a forward drive with the drive cancel armed ends in the state that leaves the
// stance. DriveDrift slides out of a drive projectile-invulnerable, DriveJump leaps by the slider,
// DriveWheelie rears up (with boost: flames, after-images and a short invulnerability).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"
#include "sim/states/CharacterState.h"

namespace characters::robo {

class DriveForward : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(DriveForward)

  DriveForward() = default;
  explicit DriveForward(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t SOUND_EVERY = 12;
  static constexpr std::int64_t SADNESS = 5;
  static constexpr std::int64_t PARRIED_HITLAG = 3;
  static constexpr std::int64_t CANCEL_LENGTH = 20;
  static constexpr std::int64_t PLAIN_LENGTH = 12;

  Fixed SPEED = Fixed::from_text("3.0");
  std::int64_t dir = 1;  // 1 forward, -1 back, 0 standing
  std::int64_t stall = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void on_got_perfect_parried() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_5();
};

// The same drive under a second state name.
class DriveForward2 : public DriveForward {
  STILLFRAME_NODE(DriveForward2)

  DriveForward2() = default;
  explicit DriveForward2(std::string name) : DriveForward(std::move(name)) {}
};

class DriveDrift : public sim::CharacterState, public MoveStateConstants {
  STILLFRAME_NODE(DriveDrift)

  DriveDrift() = default;
  explicit DriveDrift(std::string name) : CharacterState(std::move(name)) {}

  static constexpr std::int64_t LATE_TICK = 8;
  static constexpr Fixed LATE_X_FRIC = Fixed::from_text("0.07");

  sim::StateResult _tick() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_10();
};

class DriveJump : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(DriveJump)

  DriveJump() = default;
  explicit DriveJump(std::string name) : RobotState(std::move(name)) {}

  static constexpr std::int64_t INTERRUPT_TICK = 20;
  // One eighth of a turn, in radians.
  static constexpr Fixed SPIN_RATE = Fixed::from_text("0.785398");

  // The upward force for the slider's value x (0..100, clamped).
  static Fixed vertical_force(std::int64_t x);

  sim::StateResult _tick() override;
  void _exit() override;
  sim::StateResult _frame_0();
};

class DriveWheelie : public RobotState, public MoveStateConstants {
  STILLFRAME_NODE(DriveWheelie)

  DriveWheelie() = default;
  explicit DriveWheelie(std::string name) : RobotState(std::move(name)) {}

  bool boost = false;

  sim::StateResult _tick() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_6();
  sim::StateResult _frame_11();
};

}  // namespace characters::robo
