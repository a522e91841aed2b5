#pragma once
// The orb's fire follower: it stands on the orb while the orb lives, carries the fire dash's hitbox,
// and a push block of it turns the dash around. OrbFireDefault plays the fire sound on entry.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::wizard {

class Orb;

class OrbFire : public sim::BaseProjectile {
  STILLFRAME_NODE(OrbFire)

  OrbFire() = default;
  explicit OrbFire(std::string name) : BaseProjectile(std::move(name)) {}

  void tick() override;
  void on_got_push_blocked() override;

 private:
  Orb* orb() const;
};

class OrbFireDefault : public sim::ObjectState {
  STILLFRAME_NODE(OrbFireDefault)

  OrbFireDefault() = default;
  explicit OrbFireDefault(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _enter() override;
};

}  // namespace characters::wizard
