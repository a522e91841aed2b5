#pragma once
// The straight bullet of the shot super and the thrown gun: it appears where it strikes and lives a
// few ticks. Its damage and hitstun fall off with the distance it was fired from.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace characters::swordandgun {

class Bullet : public sim::BaseProjectile, public BulletConstants {
  STILLFRAME_NODE(Bullet)

  Bullet() = default;
  explicit Bullet(std::string name) : BaseProjectile(std::move(name)) {}

  bool frozen = false;
  // Shooter-to-target distance, for the fall-off.
  Fixed distance;

  // d less 0.85 a pixel beyond 256, never below d / 2.5; a frozen round keeps d.
  std::int64_t scale_damage(std::int64_t damage) const;
  // h less 1 a pixel beyond 256, never below h / 3.
  std::int64_t scale_hitstun(std::int64_t hitstun) const;
  std::uint32_t state_hash() const override;
};

class BulletDefault : public sim::ObjectState {
  STILLFRAME_NODE(BulletDefault)

  BulletDefault() = default;
  explicit BulletDefault(std::string name) : ObjectState(std::move(name)) {}

  static constexpr std::int64_t LIFE_TICKS = 5;

  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
};

}  // namespace characters::swordandgun
