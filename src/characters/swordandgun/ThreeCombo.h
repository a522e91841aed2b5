#pragma once
// The three-hit string: a push before each hit, and once a hit lands it homes in on the opponent.

#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class ThreeCombo : public sim::CharacterState, public SwordConstants {
  STILLFRAME_NODE(ThreeCombo)

  ThreeCombo() = default;
  explicit ThreeCombo(std::string name) : CharacterState(std::move(name)) {}

  bool down = false;
  bool hit_opponent = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_1();
  sim::StateResult _frame_6();
  sim::StateResult _frame_10();
  sim::StateResult _frame_19();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;

 private:
  void push(Fixed speed);
};

}  // namespace characters::swordandgun
