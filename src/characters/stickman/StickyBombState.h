#pragma once
// Throws a sticky bomb: straight down from a hop (with the panel's true, slowly falling) or from the
// air with normal gravity.

#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class StickyBombState : public sim::CharacterState, public StickyBombStateConstants {
  STILLFRAME_NODE(StickyBombState)

  StickyBombState() = default;
  explicit StickyBombState(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_0();
  void apply_enter_force() override;
  sim::StateResult _tick() override;
  bool is_usable() const override;
  // The jump choice is the airborne throw's: on the ground the move always hops.
  bool data_option_shown(const std::string& name) const override;

 private:
  // The panel's value is true on the ground whatever its hidden jump choice still holds.
  bool data_on() const { return !entered_in_air || (data.is_bool() && data.as_bool()); }
};

}  // namespace characters::stickman
