#pragma once
// The uppercut, the ninja's reversal: invulnerable from the start with the initiative, and a grounded
// hit from neutral arms the reward that frees the ninja's hitstun trade (see Ninja).

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"

namespace characters::stickman {

class Uppercut : public sim::CharacterState {
  STILLFRAME_NODE(Uppercut)

  Uppercut() = default;
  explicit Uppercut(std::string name) : CharacterState(std::move(name)) {}

  bool air = false;
  bool was_neutral_hit = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_4();
  sim::StateResult _frame_8();
  sim::StateResult _frame_9();
  sim::StateResult _tick() override;
  void on_got_blocked() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;

 private:
  sim::Hitbox* hitbox_2() const;
};

}  // namespace characters::stickman
