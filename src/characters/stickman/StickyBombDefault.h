#pragma once
// The bomb's flight: its motion is the state's physics settings; it counts the ticks it stays within
// reach of the opponent's centre and sticks after the third, unless the opponent is invulnerable.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/projectile/DefaultFireball.h"

namespace characters::stickman {

class StickyBombDefault : public sim::DefaultFireball, public StickyBombConstants {
  STILLFRAME_NODE(StickyBombDefault)

  StickyBombDefault() = default;
  explicit StickyBombDefault(std::string name) : DefaultFireball(std::move(name)) {}

  std::int64_t attach_frames = 0;
  std::int64_t explode_ticks = EXPLODE_TICKS;

  sim::StateResult _frame_0() override;
  sim::StateResult _tick() override;
  engine::Array flight_values() const override;
};

}  // namespace characters::stickman
