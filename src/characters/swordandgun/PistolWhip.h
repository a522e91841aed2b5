#pragma once
// The gun-butt strike: needs the gun in hand, and neither feints nor draws while it is the draw itself.

#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class PistolWhip : public sim::CharacterState {
  STILLFRAME_NODE(PistolWhip)

  PistolWhip() = default;
  explicit PistolWhip(std::string name) : CharacterState(std::move(name)) {}

  bool is_usable() const override;
  bool can_feint() const override;
  bool can_draw_cancel() const;
};

}  // namespace characters::swordandgun
