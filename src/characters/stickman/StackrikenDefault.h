#pragma once
// The Stackriken's flight: the merge's push on its first tick, a pull back toward the ninja's spot,
// and after a grace period a shrinking size and damage; five blocks end it.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::stickman {

class StackrikenDefault : public sim::DefaultFireball, public StackrikenConstants {
  STILLFRAME_NODE(StackrikenDefault)

  StackrikenDefault() = default;
  explicit StackrikenDefault(std::string name) : DefaultFireball(std::move(name)) {}

  // The sizes as set up (0 until the first tick reads them).
  std::int64_t hitbox_width = 0;
  std::int64_t hitbox_height = 0;
  std::int64_t hitbox_damage = 0;
  std::int64_t hurtbox_width = 0;
  std::int64_t hurtbox_height = 0;
  std::int64_t block_hits = BLOCK_HITS;

  sim::StateResult _frame_1();
  sim::StateResult _tick() override;
  void move() override;
  void on_got_blocked() override;
  void fizzle() override;
  engine::Array flight_values() const override;
};

}  // namespace characters::stickman
