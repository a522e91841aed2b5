#pragma once
// The orbital strike: a beam from above that the robot aims ("Default") and then fires ("Fire")
// along the floor, steered by the robot's loic_dir and leaving ground fire every 64 px; and the
// ground flame (GroundFire) it leaves, which also is what the flamethrower throws. Only one flame of
// the robot burns the opponent at a time.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"

namespace characters::robo {

class OrbitalStrike : public sim::BaseProjectile, public OrbitalStrikeConstants {
  STILLFRAME_NODE(OrbitalStrike)

  OrbitalStrike() = default;
  explicit OrbitalStrike(std::string name) : BaseProjectile(std::move(name)) {}

  std::int64_t aim_ticks = 60;
  bool self_ = false;
  bool active = false;
  bool deactivating = false;
  // The beam as the view draws it: its width in px and its colour (0xAARRGGBB).
  std::int64_t beam_width = 0;
  std::uint32_t beam_color = 0x88ff333du;

  void tick() override;
  void disable() override;
  void deactivate();
  std::uint32_t state_hash() const override;
};

class OrbitalStrikeDefault : public sim::DefaultFireball, public OrbitalStrikeConstants {
  STILLFRAME_NODE(OrbitalStrikeDefault)

  OrbitalStrikeDefault() = default;
  explicit OrbitalStrikeDefault(std::string name) : DefaultFireball(std::move(name)) {}

  std::int64_t move_velocity = 0;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0() override;
  sim::StateResult _tick() override;
};

class OrbitalStrikeFire : public sim::ObjectState, public OrbitalStrikeConstants {
  STILLFRAME_NODE(OrbitalStrikeFire)

  OrbitalStrikeFire() = default;
  explicit OrbitalStrikeFire(std::string name) : ObjectState(std::move(name)) {}

  std::int64_t active_time = ACTIVE_TIME;
  std::int64_t move_velocity = 0;
  std::int64_t last_dir = 0;
  std::int64_t wiggle_penalty = 0;
  std::int64_t frames_this_dir = 0;
  std::int64_t last_ground_fire = 0;

  // The beam's length for an aim of aim_ticks.
  static std::int64_t active_time_for(std::int64_t aim_ticks);

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_200();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;
  void deactivate();
};

class GroundFire : public sim::BaseProjectile {
  STILLFRAME_NODE(GroundFire)

  GroundFire() = default;
  explicit GroundFire(std::string name) : BaseProjectile(std::move(name)) {}

  bool from_loic = false;

  void disable() override;
};

class GroundFireState : public sim::ObjectState, public OrbitalStrikeConstants {
  STILLFRAME_NODE(GroundFireState)

  GroundFireState() = default;
  explicit GroundFireState(std::string name) : ObjectState(std::move(name)) {}

  std::int64_t width = 100;

  sim::StateResult _tick() override;
};

}  // namespace characters::robo
