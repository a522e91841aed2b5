#pragma once
// The thrown gun. It spins through the air tied to the cowboy by the lasso; when it hits a fighter it
// pops up and fires at the cowboy's opponent a little later (spending a bullet), then flies back as a
// boomerang until the cowboy picks it up.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::swordandgun {

class Gun : public sim::BaseProjectile, public GunConstants {
  STILLFRAME_NODE(Gun)

  Gun() = default;
  explicit Gun(std::string name) : BaseProjectile(std::move(name)) {}

  std::int64_t screenshake_amount = 12;
  bool can_be_picked_up = false;
  bool shot = false;
  bool lassoed = true;
  bool reeled = false;

  void init() override;
  // Fires a straight bullet at the fighter.
  void shoot(sim::BaseObj& target);
  // Re-enters the spin as a reeled gun.
  void reset_hitbox();
  void on_got_blocked() override;
  std::uint32_t state_hash() const override;
};

class GunSpin : public sim::ObjectState, public GunConstants {
  STILLFRAME_NODE(GunSpin)

  GunSpin() = default;
  explicit GunSpin(std::string name) : ObjectState(std::move(name)) {}

  bool hit_someone = false;
  bool pull = false;
  std::int64_t hit_frame = 0;

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;
  void _exit() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void pop_up();
};

}  // namespace characters::swordandgun
