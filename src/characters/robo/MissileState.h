#pragma once
// The single missile move: it fires its scene's missile and, for its first 15 ticks, blows a wind
// box in front of the robot that draws an opponent standing in it toward the robot.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"
#include "sim/object/CollisionBox.h"

namespace characters::robo {

class MissileState : public RobotState {
  STILLFRAME_NODE(MissileState)

  MissileState() = default;
  explicit MissileState(std::string name) : RobotState(std::move(name)) {}

  static constexpr Fixed PULL_FORCE = Fixed::from_text("0.45");
  static constexpr std::int64_t WIND_TICKS = 15;

  // The wind box: centre offset along the facing and half extents, from the scene.
  std::int64_t wind_x = 48;
  std::int64_t wind_y = -16;
  std::int64_t wind_width = 40;
  std::int64_t wind_height = 24;
  // Where the box stands this tick, and whether it blows.
  sim::BoxAabb wind_box;
  bool wind_shown = false;

  sim::StateResult _tick() override;
  void _exit() override;
};

}  // namespace characters::robo
