#pragma once
// Fires the grappling hook along the chosen direction; once per airtime and one hook at a time.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class GrapplingHookState : public sim::CharacterState, public GrapplingHookStateConstants {
  STILLFRAME_NODE(GrapplingHookState)

  GrapplingHookState() = default;
  explicit GrapplingHookState(std::string name) : CharacterState(std::move(name)) {}

  bool projectile_spawned = false;

  sim::StateResult _frame_0();
  void process_projectile(sim::BaseObj& projectile) override;
  sim::StateResult _tick() override;
  bool is_usable() const override;
};

}  // namespace characters::stickman
