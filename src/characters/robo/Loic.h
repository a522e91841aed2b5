#pragma once
// The strike call: aimed at the opponent (or, with Self, at the robot), for an aim time from the
// move's Delay, and first steered by its Dir. Offered with a full meter, two bars and no strike out.

#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "characters/robo/RobotState.h"

namespace characters::robo {

class Loic : public RobotState, public OrbitalStrikeConstants {
  STILLFRAME_NODE(Loic)

  Loic() = default;
  explicit Loic(std::string name) : RobotState(std::move(name)) {}

  bool self_ = false;

  // The aim time for a delay of 0..100.
  static std::int64_t aim_ticks_for(std::int64_t delay, bool self);

  sim::StateResult _enter() override;
  void process_projectile(sim::BaseObj& projectile) override;
  bool is_usable() const override;
};

class DisableLoic : public RobotState {
  STILLFRAME_NODE(DisableLoic)

  DisableLoic() = default;
  explicit DisableLoic(std::string name) : RobotState(std::move(name)) {}

  sim::StateResult _enter() override;
  bool is_usable() const override;
};

class Flamethrower : public RobotState {
  STILLFRAME_NODE(Flamethrower)

  Flamethrower() = default;
  explicit Flamethrower(std::string name) : RobotState(std::move(name)) {}

  void process_projectile(sim::BaseObj& projectile) override;
  bool is_usable() const override;
};

}  // namespace characters::robo
