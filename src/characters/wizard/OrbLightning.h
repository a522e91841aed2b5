#pragma once
// A lightning bolt of the orb: it strikes from where the orb was down to the floor. LightningDefault
// gives its hitbox 110 damage under a locked orb and 100 otherwise, and ends the bolt when it leaves.
// The bolt's picture is cut to its height above the floor (visible_height), for the view.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::wizard {

class Orb;

class OrbLightning : public sim::BaseProjectile, public LightningConstants {
  STILLFRAME_NODE(OrbLightning)

  OrbLightning() = default;
  explicit OrbLightning(std::string name) : BaseProjectile(std::move(name)) {}

  void on_got_push_blocked() override;
  // The shown height of a bolt spawned at y: its distance to the floor, 0..134; 0 hides it.
  static std::int64_t visible_height(std::int64_t spawn_y);
  // The source rows drawn for that height: from 390 - height to 390.
  static std::int64_t visible_top_row(std::int64_t spawn_y) {
    return SOURCE_BOTTOM - visible_height(spawn_y);
  }

  Orb* orb() const;
};

class LightningDefault : public sim::ObjectState, public LightningConstants {
  STILLFRAME_NODE(LightningDefault)

  LightningDefault() = default;
  explicit LightningDefault(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _enter() override;
  void _exit() override;
};

}  // namespace characters::wizard
