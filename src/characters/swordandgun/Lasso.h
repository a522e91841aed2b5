#pragma once
// The lasso: it flies along the chosen direction and catches the first fighter it touches, then holds
// him until the cowboy pulls, reels or lets go. Letting go (its disable) always frees a held opponent.

#include <string>
#include <utility>

#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"
#include "sim/state/ObjectState.h"

namespace characters::swordandgun {

class Lasso : public sim::BaseProjectile {
  STILLFRAME_NODE(Lasso)

  Lasso() = default;
  explicit Lasso(std::string name) : BaseProjectile(std::move(name)) {}

  // Tells the cowboy's lasso throw that it caught obj.
  void hit(sim::BaseObj& obj);
  void disable() override;
  void on_got_parried() override;
};

class LassoDefault : public sim::DefaultFireball {
  STILLFRAME_NODE(LassoDefault)

  LassoDefault() = default;
  explicit LassoDefault(std::string name) : DefaultFireball(std::move(name)) {}

  void move() override {}
  // The rope catches when its end touches the opponent's hurtbox.
  sim::StateResult _tick() override;
};

class LassoHolding : public sim::ObjectState {
  STILLFRAME_NODE(LassoHolding)

  LassoHolding() = default;
  explicit LassoHolding(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _tick() override;
};

}  // namespace characters::swordandgun
