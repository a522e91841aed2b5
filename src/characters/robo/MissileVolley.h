#pragma once
// The missile volley: three missiles from one move, straight, arcing forward, or arcing straight up,
// as the move's aim ({x, y}) says.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"

namespace characters::robo {

class MissileVolley : public RobotState, public RobotStateConstants {
  STILLFRAME_NODE(MissileVolley)

  MissileVolley() = default;
  explicit MissileVolley(std::string name) : RobotState(std::move(name)) {}

  std::string arc_projectile_scene;
  std::int64_t missiles_left = 0;
  // The straight missile's scene, as the scene data gave it.
  std::string straight_projectile_scene;

  bool is_arc() const;
  bool is_up() const;

  void init() override;
  sim::StateResult _enter() override;
  engine::Vector2i get_projectile_pos() const override;
  void apply_timed_force() override;
  void process_projectile(sim::BaseObj& projectile) override;
};

}  // namespace characters::robo
