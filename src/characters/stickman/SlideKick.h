#pragma once
// A low slide that slips under projectiles with the initiative; a reversed slide in neutral is penalised.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class SlideKick : public sim::CharacterState, public SlideKickConstants {
  STILLFRAME_NODE(SlideKick)

  SlideKick() = default;
  explicit SlideKick(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_0();
  sim::StateResult _frame_2();
  sim::StateResult _frame_13();
  sim::StateResult _tick() override;
};

}  // namespace characters::stickman
