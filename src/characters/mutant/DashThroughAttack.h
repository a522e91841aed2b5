#pragma once
// The dash-through: the mutant dashes through the opponent without colliding, turns on frame 6 and,
// once past, tracks back toward the opponent while it is at least MIN_TRACKING_SPEED away.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class DashThroughAttack : public BeastState, public DashThroughAttackConstants {
  STILLFRAME_NODE(DashThroughAttack)

  DashThroughAttack() = default;
  explicit DashThroughAttack(std::string name) : BeastState(std::move(name)) {}

  bool tracking = false;
  bool tracked = false;
  std::int64_t start_side = 1;

  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
  sim::StateResult _frame_10();
  sim::StateResult _frame_13();
  sim::StateResult _frame_15();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_perfect_parried() override;

 private:
  void slow_down();
};

}  // namespace characters::mutant
