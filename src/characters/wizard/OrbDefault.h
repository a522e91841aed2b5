#pragma once
// The orb's states: OrbDefault travels to the rest point (unless locked), fires the attack queued for
// the orb's tick and ends the orb after its lifetime; Sword runs the same step while its swing's
// hitboxes are out, and they scale the combo only while the orb is not locked.

#include <string>
#include <utility>

#include "characters/wizard/WizardConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::wizard {

class Orb;

class OrbDefault : public sim::ObjectState, public OrbDefaultConstants {
  STILLFRAME_NODE(OrbDefault)

  OrbDefault() = default;
  explicit OrbDefault(std::string name) : ObjectState(std::move(name)) {}

  std::int64_t lifetime = LIFETIME;

  sim::StateResult _tick() override;

 protected:
  Orb* orb() const;
  // The shared step; false while frozen (nothing else happens then).
  bool orb_step();
};

class Sword : public OrbDefault {
  STILLFRAME_NODE(Sword)

  Sword() = default;
  explicit Sword(std::string name) : OrbDefault(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;

 private:
  void scale_hitboxes();
};

}  // namespace characters::wizard
