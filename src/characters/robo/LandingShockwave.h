#pragma once
// The landing shockwave: sent out in pairs by a ground-pound landing, it travels along the floor and
// weakens with the distance it has covered, ending once its damage is spent.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::robo {

class LandingShockwave : public sim::BaseProjectile {
  STILLFRAME_NODE(LandingShockwave)

  LandingShockwave() = default;
  explicit LandingShockwave(std::string name) : BaseProjectile(std::move(name)) {}

  std::int64_t damage = 0;
  Fixed speed;
  std::int64_t facing = 0;
  // Drawn red while it cannot be parried, white once it can.
  bool tinted = true;
};

class LandingShockwaveDefault : public sim::DefaultFireball, public LandingShockwaveConstants {
  STILLFRAME_NODE(LandingShockwaveDefault)

  LandingShockwaveDefault() = default;
  explicit LandingShockwaveDefault(std::string name) : DefaultFireball(std::move(name)) {}

  std::int64_t start_x = 0;

  // What a shockwave of damage d deals, and its hitstun, after travelling `distance` px.
  static std::int64_t damage_after(std::int64_t d, std::int64_t distance);
  static std::int64_t hitstun_after(std::int64_t distance);

  sim::StateResult _enter() override;
  sim::StateResult _frame_5();
  sim::StateResult _tick() override;
};

}  // namespace characters::robo
