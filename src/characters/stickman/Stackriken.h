#pragma once
// The stacked shuriken: one per ninja at a time (the owner's stackriken_out). It homes back toward
// where the ninja stood, shrinks and weakens with age, and lives longer each time a fighter hits it
// (24, 21, 18 ... ticks) or a shuriken merges into it (a whole lifetime).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/fixed/Fixed.h"
#include "sim/projectile/BaseProjectile.h"

namespace characters::stickman {

class Stackriken : public sim::BaseProjectile, public StackrikenConstants {
  STILLFRAME_NODE(Stackriken)

  Stackriken() = default;
  explicit Stackriken(std::string name) : BaseProjectile(std::move(name)) {}

  std::optional<std::int64_t> return_x;
  std::optional<std::int64_t> return_y;
  sim::Fixed force_x;
  sim::Fixed force_y;
  std::int64_t refresh_amount = REFRESH_AMOUNT;

  void init() override;
  void disable() override;
  void hit_by(const sim::HitboxData& record) override;
  // A shuriken merged in: a whole lifetime more.
  void refresh();
  std::uint32_t state_hash() const override;
};

}  // namespace characters::stickman
