#pragma once
// The telekinesis object: conjured above the wizard, held where his steering nudges it, flung in a
// chosen direction, bouncing off terrain as its settings allow, dropping when he is comboed. The
// bomb, fruit and ice kinds add a fuse, a heal and a shove.
//
// States: "Default" (TelekinesisDefault, held), "Launch" and "LaunchRedirect" (BoulderFling in
// flight), "Drop" (BoulderFling falling).

#include <cstdint>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "engine/Variant.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::wizard {

class Wizard;

class TelekinesisProjectile : public sim::BaseProjectile, public TelekinesisConstants {
  STILLFRAME_NODE(TelekinesisProjectile)

  TelekinesisProjectile() = default;
  explicit TelekinesisProjectile(std::string name) : BaseProjectile(std::move(name)) {}

  bool launched = false;
  bool got_perfect_parried = false;
  bool got_push_blocked = false;
  std::string disable_obj;
  std::string disable_particle;
  bool rumble = true;
  bool no_hitlag = true;
  bool disable_on_block = false;

  void on_got_parried() override;
  void on_got_push_blocked() override;
  void on_got_blocked() override;
  void tick() override;
  void disable() override;
  void disable_action();
  virtual void hit_action(sim::BaseObj& obj) { (void)obj; }
  void drop();
  void launch(const engine::Variant& data);
  void launch_redirect(const engine::Variant& data);
  bool in_flight() const;
  Wizard* wizard() const;
  std::uint32_t state_hash() const override;
};

class TelekinesisBomb : public TelekinesisProjectile {
  STILLFRAME_NODE(TelekinesisBomb)

  TelekinesisBomb() = default;
  explicit TelekinesisBomb(std::string name) : TelekinesisProjectile(std::move(name)) {}

  std::int64_t explode_tick = EXPLODE_TICK;

  void tick() override;
};

class TelekinesisFruit : public TelekinesisProjectile {
  STILLFRAME_NODE(TelekinesisFruit)

  TelekinesisFruit() = default;
  explicit TelekinesisFruit(std::string name) : TelekinesisProjectile(std::move(name)) {}

  void hit_action(sim::BaseObj& obj) override;
};

class TelekinesisIce : public TelekinesisProjectile {
  STILLFRAME_NODE(TelekinesisIce)

  TelekinesisIce() = default;
  explicit TelekinesisIce(std::string name) : TelekinesisProjectile(std::move(name)) {}

  void hit_action(sim::BaseObj& obj) override;
};

class TelekinesisDefault : public sim::ObjectState, public TelekinesisDefaultConstants {
  STILLFRAME_NODE(TelekinesisDefault)

  TelekinesisDefault() = default;
  explicit TelekinesisDefault(std::string name) : ObjectState(std::move(name)) {}

  Fixed saved_di_x;
  Fixed saved_di_y;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  sim::StateResult _frame_150();
  void drop();
  // The held offset from the target for a steering input (-100..100 each).
  static sim::FixedVec2 held_offset(Fixed di_x, Fixed di_y, bool grounded, std::int64_t toward_opponent);
};

// The bomb's held state: the held state as it is (the bomb's fuse is its own).
class BombDefault : public TelekinesisDefault {
  STILLFRAME_NODE(BombDefault)

  BombDefault() = default;
  explicit BombDefault(std::string name) : TelekinesisDefault(std::move(name)) {}
};

class BoulderFling : public sim::ObjectState {
  STILLFRAME_NODE(BoulderFling)

  BoulderFling() = default;
  explicit BoulderFling(std::string name) : ObjectState(std::move(name)) {}

  std::int64_t disable_when_this_far_from_terrain = 10;
  Fixed speed = Fixed::from_text("16.0");
  bool launch = true;
  std::int64_t bounces = 0;
  Fixed bounce_multiplier = Fixed::from_text("-0.9");
  bool launch_in_movement_direction = true;
  bool floor_slide = false;
  std::int64_t floor_slide_lifetime = 90;
  bool can_floor_bounce = true;
  bool sliding = false;
  std::int64_t floor_bounce_ticks = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;

 private:
  // The data's direction, each part clamped to -1..1.
  sim::FixedVec2 data_dir() const;
};

}  // namespace characters::wizard
