#pragma once
// The pounce off the wall trick: a fixed flight (move_x_, move_y_ scaled to move_speed, x by facing)
// from tick 4. Landing ends it ("Landing" after a hit or a straight-down pounce, else the failed
// roll); a level pounce that hits nothing slams into the wall it reaches, or fails after tick 11.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"
#include "sim/fixed/FixedVec2.h"

namespace characters::mutant {

class WallTrickFollowup : public BeastState, public WallTrickFollowupConstants {
  STILLFRAME_NODE(WallTrickFollowup)

  WallTrickFollowup() = default;
  explicit WallTrickFollowup(std::string name) : BeastState(std::move(name)) {}

  // ---- Settings ----
  Fixed move_x_ = Fixed::from_text("2");
  Fixed move_y_ = Fixed::from_text("0.5");
  Fixed move_speed = Fixed::from_text("37");

  // ---- Run-time ----
  bool hit_opponent = false;
  sim::FixedVec2 move;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;
  void _exit() override;
};

// The wall's bounce value a wall slam takes as its data: -1 the left wall, 1 the right one.
std::int64_t wall_bounce(std::int64_t wall);

}  // namespace characters::mutant
