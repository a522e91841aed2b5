#pragma once
// The aimed slash that strikes far ahead: a fixed aim outside combos, an aimed one in them, a
// follow-up on the last aim; one air stall per airtime and one ground bounce per combo.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class LightningSlice : public sim::CharacterState, public MovementConstants {
  STILLFRAME_NODE(LightningSlice)

  LightningSlice() = default;
  explicit LightningSlice(std::string name) : CharacterState(std::move(name)) {}

  bool cancel = false;
  bool followup = false;
  bool neutral = false;
  bool stall = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_8();
  sim::StateResult _tick() override;
  sim::StateResult _tick_after() override;
  bool is_usable() const override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::swordandgun
