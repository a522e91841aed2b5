#pragma once
// The kunai thrower: hops in, hangs, and at frame 23 throws three kunai fanned over 40 degrees along
// the summon's direction; at frame 45 it is gone and the summon is the ninja's again.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/state/ObjectState.h"

namespace characters::stickman {

class StickmanSummonKunai : public sim::ObjectState, public SummonKunaiConstants {
  STILLFRAME_NODE(StickmanSummonKunai)

  StickmanSummonKunai() = default;
  explicit StickmanSummonKunai(std::string name) : ObjectState(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_2();
  sim::StateResult _frame_23();
  sim::StateResult _frame_45();
  sim::StateResult _tick() override;

  // The summon's direction from the spawn data, each part -1, 0 or 1.
  engine::Vector2i direction() const;
};

}  // namespace characters::stickman
