#pragma once
// The air swipe: the mutant rises a little when it hits or is blocked, to keep pressing.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class AirSwipe : public BeastState, public AirSwipeConstants {
  STILLFRAME_NODE(AirSwipe)

  AirSwipe() = default;
  explicit AirSwipe(std::string name) : BeastState(std::move(name)) {}

  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;
};

}  // namespace characters::mutant
