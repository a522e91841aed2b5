#pragma once
// The robot's grenade: a ball that bounces off the floor and the walls, can be struck around by both
// fighters, arms itself when its fuse runs low (or when the robot arms it) and then explodes on
// contact or at the end of its fuse. The robot's own hits raise its speed caps in tiers. Its two
// states ("Default" resting or rolling, "Active" struck) both run GrenadeDefault; the explosion is a
// separate object whose state is NadeExplosionDefault.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/robo/RobotConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"

namespace sim {
class Hitbox;
}

namespace characters::robo {

class RobotGrenade : public sim::BaseProjectile, public GrenadeConstants {
  STILLFRAME_NODE(RobotGrenade)

  RobotGrenade() = default;
  explicit RobotGrenade(std::string name) : BaseProjectile(std::move(name)) {}

  static constexpr const char* EXPLOSION = "res://characters/robo/projectiles/NadeExplosion";

  std::int64_t ticks_left = LIFETIME;
  bool active = false;
  bool hitbox_out = false;
  std::int64_t creator_hit_count = 0;
  std::int64_t grounded_frames = 0;
  Fixed last_vel_x;
  Fixed last_vel_y;
  std::int64_t hits_chained = 0;
  std::int64_t last_hit_by = -1;
  // The rolling animation's frame (for the view).
  std::int64_t roll_frame = 0;
  // The grenade's own speed caps, taken at set-up and restored when the tiers end.
  Fixed own_max_air_speed;
  Fixed own_max_fall_speed;

  void init() override;
  void _on_hit_something(sim::BaseObj& object, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;
  void hit_by(const sim::HitboxData& record) override;
  void tick() override;
  void disable() override;
  bool can_hit_cancel(const sim::BaseObj& fighter) const override;
  std::uint32_t state_hash() const override;

  void activate();
  void explode();
  void refresh();
  // Whether the armed marker shows this frame (a blink of 0.064 s, visible half the time).
  bool indicator_visible() const;

  // The hitbox of a state by name ("Active"), or of the current state; null without one.
  sim::Hitbox* state_hitbox(const std::string& state_name = {}) const;

 private:
  void _apply_creator_hit_speed_boost();
  void _clear_creator_hit_speed_boost();
  Fixed _current_air_speed_cap() const;
};

class GrenadeDefault : public sim::ObjectState, public GrenadeConstants {
  STILLFRAME_NODE(GrenadeDefault)

  GrenadeDefault() = default;
  explicit GrenadeDefault(std::string name) : ObjectState(std::move(name)) {}

  std::int64_t t = 0;

  sim::StateResult _frame_1();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

class NadeExplosionDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(NadeExplosionDefault)

  NadeExplosionDefault() = default;
  explicit NadeExplosionDefault(std::string name) : DefaultFireball(std::move(name)) {}

  sim::StateResult _frame_0() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::robo
