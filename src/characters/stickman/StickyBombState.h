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

 private:
  bool data_on() const { return data.is_bool() && data.as_bool(); }
};

}  // namespace characters::stickman
