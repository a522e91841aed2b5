#pragma once
// The robot's landing: with the ground pound earned and a fast enough fall it hits grounded
// opponents and sends two shockwaves along the floor, both as strong as the fall was fast.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "sim/states/Landing.h"

namespace characters::robo {

class RobotLanding : public sim::Landing, public MoveStateConstants {
  STILLFRAME_NODE(RobotLanding)

  RobotLanding() = default;
  explicit RobotLanding(std::string name) : Landing(std::move(name)) {}

  static constexpr const char* SHOCKWAVE = "res://characters/robo/projectiles/LandingShockwave";

  bool has_hitbox = false;

  // The pound's damage for a landing at vertical speed s.
  static std::int64_t pound_damage(Fixed s);

  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
};

}  // namespace characters::robo
