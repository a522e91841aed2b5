#pragma once
// The airborne hurt state: knockback with gravity, bounces off walls (or a wall slam) and the ground,
// landing into Landing or a knockdown, and the turn opening one tick after hitstun.

#include <cstdint>
#include <string>

#include "sim/fixed/Fixed.h"
#include "sim/states/CharacterHurtState.h"

namespace sim {

class HurtAerial : public CharacterHurtState {
  STILLFRAME_NODE(HurtAerial)

  static constexpr Fixed AIR_FRIC = Fixed::from_text("0.015");
  static constexpr Fixed HIT_GRAV = Fixed::from_text("0.25");
  static constexpr Fixed HIT_FALL_SPEED = Fixed::from_text("15.0");
  static constexpr std::int64_t BOUNCE_FRAMES = 4;
  static constexpr Fixed DI_STRENGTH = Fixed::from_text("2.0");
  static constexpr Fixed BOUNCE_FACTOR = Fixed::from_text("-0.85");
  static constexpr const char* BOUNCE_PARTICLE = "fx/LandingParticle";
  static constexpr std::int64_t WALL_BOUNCE_HITLAG = 3;
  // Speed above which a wall bounce shows the dust effect.
  static constexpr std::int64_t BOUNCE_PARTICLE_SPEED = 5;

  HurtAerial() = default;
  explicit HurtAerial(std::string name) : CharacterHurtState(std::move(name)) {}

  std::int64_t hitstun = 0;
  bool knockdown = false;
  bool hard_knockdown = false;
  bool wall_slam = false;
  bool can_act = false;
  std::int64_t bounce_frames = 0;
  bool ground_bounced = false;

  void init() override;
  StateResult _enter() override;
  StateResult _frame_1();
  StateResult _tick() override;
  void _exit() override;

  // Reverses the record's downward motion, scales its knockback and holds the fighter on the ground.
  void begin_ground_bounce();
};

}  // namespace sim
