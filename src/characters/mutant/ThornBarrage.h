#pragma once
// A fan of six thorns, one a tick, spread over ARC degrees around AIM degrees by facing (downward and
// mirrored in the air variant). The fan is the same set of angles whichever way the mutant faces.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class ThornBarrage : public BeastState, public ThornBarrageConstants {
  STILLFRAME_NODE(ThornBarrage)

  ThornBarrage() = default;
  explicit ThornBarrage(std::string name) : BeastState(std::move(name)) {}

  std::string projectile = "res://characters/mutant/projectiles/CausticThorn";
  bool air = false;
  std::int64_t thorns_left = 0;

  sim::StateResult _enter() override;
  sim::StateResult _frame_5();
  sim::StateResult _tick() override;

  // The angle (radians) of thorn `index` (0 .. NUM_PROJECTILES - 1) for a facing.
  Fixed thorn_angle(std::int64_t index, std::int64_t facing) const;
};

}  // namespace characters::mutant
