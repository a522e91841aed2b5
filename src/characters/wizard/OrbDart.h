#pragma once
// The orb's darts and the magic missile: directed flights. A push block of an orb dart is the orb's;
// OrbDartDefault knocks along the dart's flight; MagicDartDefault gives the wizard a feint when it
// hits a fighter.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DirProjectileDefault.h"

namespace characters::wizard {

class OrbDart : public sim::BaseProjectile {
  STILLFRAME_NODE(OrbDart)

  OrbDart() = default;
  explicit OrbDart(std::string name) : BaseProjectile(std::move(name)) {}

  void on_got_push_blocked() override;
};

class OrbDartDefault : public sim::DirProjectileDefault {
  STILLFRAME_NODE(OrbDartDefault)

  OrbDartDefault() = default;
  explicit OrbDartDefault(std::string name) : DirProjectileDefault(std::move(name)) {}

  sim::StateResult _frame_0() override;
};

class MagicDartDefault : public sim::DirProjectileDefault {
  STILLFRAME_NODE(MagicDartDefault)

  MagicDartDefault() = default;
  explicit MagicDartDefault(std::string name) : DirProjectileDefault(std::move(name)) {}

  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::wizard
