#pragma once
// The after-image the cowboy places (foresight) or re-makes where he stands (hindsight). It stands
// still until it is ordered to detonate, is hit, is shifted to or runs out its lifetime; a hit removes
// it without an explosion.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::swordandgun {

class ForesightAfterImage : public sim::BaseProjectile {
  STILLFRAME_NODE(ForesightAfterImage)

  ForesightAfterImage() = default;
  explicit ForesightAfterImage(std::string name) : BaseProjectile(std::move(name)) {}

  // The order to explode.
  bool detonating = false;

  // The projectile's disable, then the cowboy forgets the image.
  void disable() override;
  void hit_by(const sim::HitboxData& record) override;
  std::uint32_t state_hash() const override;
};

class ForesightDefault : public sim::DefaultFireball, public ForesightConstants {
  STILLFRAME_NODE(ForesightDefault)

  ForesightDefault() = default;
  explicit ForesightDefault(std::string name) : DefaultFireball(std::move(name)) {}

  std::int64_t rift_frames = RIFT_FRAMES;

  sim::StateResult _tick() override;
  void move() override {}
  void explode();
};

}  // namespace characters::swordandgun
