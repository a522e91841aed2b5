#pragma once
// The ground shockwave move: one shockwave at a time; a perfect parry of it costs longer recovery.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class ShockwaveState : public BeastState, public ShockwaveConstants {
  STILLFRAME_NODE(ShockwaveState)

  ShockwaveState() = default;
  explicit ShockwaveState(std::string name) : BeastState(std::move(name)) {}

  std::string projectile = "res://characters/mutant/projectiles/Shockwave";
  std::int64_t projectile_x = 16;
  std::int64_t projectile_y = 0;

  bool is_usable() const override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_4();
  sim::StateResult _frame_12();
  void on_got_perfect_parried() override;
};

}  // namespace characters::mutant
