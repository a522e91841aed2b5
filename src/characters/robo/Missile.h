#pragma once
// The robot's missiles: straight ones that push forward and up, and arcing ones that climb, turn and
// dive along per-index angles, three to a volley. Hits by the robot's own side pass through them; any
// other fighter's hit, a hit of their own, a block or (for flying ones) the floor blows them up.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::robo {

class Missile : public sim::BaseProjectile {
  STILLFRAME_NODE(Missile)

  Missile() = default;
  explicit Missile(std::string name) : BaseProjectile(std::move(name)) {}

  static constexpr bool IS_ROBOT_MISSILE = true;
  static constexpr const char* EXPLOSION = "res://characters/robo/projectiles/MissileExplosion";

  std::int64_t arc_index = 0;
  bool is_up_missile = false;
  std::int64_t initial_facing = 1;
  // The sprite's rotation, radians, in the missile's own frame.
  Fixed visual_angle;
  bool sprite_hidden = false;

  void hit_by(const sim::HitboxData& record) override;
  void disable() override;
  std::uint32_t state_hash() const override;
};

class MissileDefault : public sim::DefaultFireball, public MissileConstants {
  STILLFRAME_NODE(MissileDefault)

  MissileDefault() = default;
  explicit MissileDefault(std::string name) : DefaultFireball(std::move(name)) {}

  bool flying = false;
  Fixed forward_force = FORWARD_FORCE;

  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;
};

class MissileArcDefault : public sim::DefaultFireball, public MissileConstants {
  STILLFRAME_NODE(MissileArcDefault)

  MissileArcDefault() = default;
  explicit MissileArcDefault(std::string name) : DefaultFireball(std::move(name)) {}

  bool flying = false;
  std::int64_t phase = 0;
  Fixed ascent_target_angle;
  Fixed descent_target_angle;
  std::int64_t ascent_ticks_total = 0;
  std::int64_t arc_ticks_total = 0;
  Fixed target_speed;
  Fixed steer_factor;
  Fixed descent_force;
  Fixed descent_force_base;
  Fixed descent_force_increase;

  // The arc of a missile: the side or the up table, at index i.
  static const MissileArc& arc_table(bool up) {
    return up ? MissileArcConstants::UP : MissileArcConstants::SIDE;
  }

  sim::StateResult _frame_0() override;
  void _tick_before() override;
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;

 private:
  void follow_velocity();
};

}  // namespace characters::robo
