#pragma once
// The ground shockwave: a straight projectile that frees its creator's shockwave move when it ends,
// ends when blocked, and fizzles out when the opponent's attack hits it or the opponent starts a combo.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"

namespace characters::mutant {

class Shockwave : public sim::BaseProjectile {
  STILLFRAME_NODE(Shockwave)

  Shockwave() = default;
  explicit Shockwave(std::string name) : BaseProjectile(std::move(name)) {}

  void disable() override;
  void on_got_blocked() override;
  void hit_by(const sim::HitboxData& record) override;
};

class ShockwaveDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(ShockwaveDefault)

  ShockwaveDefault() = default;
  explicit ShockwaveDefault(std::string name) : DefaultFireball(std::move(name)) {}

  sim::StateResult _tick() override;
};

// The fizzle: the shockwave ends when the state has run its length.
class ShockwaveFizzleOut : public sim::ObjectState {
  STILLFRAME_NODE(ShockwaveFizzleOut)

  ShockwaveFizzleOut() = default;
  explicit ShockwaveFizzleOut(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::mutant
