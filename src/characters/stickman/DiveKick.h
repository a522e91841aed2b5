#pragma once
// The dive kick: a straight kick along the chosen 8-way direction; hitting one of the ninja's own
// objects hops off it once per airtime.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class DiveKick : public sim::CharacterState, public DiveKickConstants {
  STILLFRAME_NODE(DiveKick)

  DiveKick() = default;
  explicit DiveKick(std::string name) : CharacterState(std::move(name)) {}

  std::int64_t move_x = 3;
  std::int64_t move_y = 3;
  std::int64_t x_modifier_amount = 2;
  std::int64_t y_modifier_amount = 2;
  bool grounded = false;
  std::int64_t move_x_modifier = 0;
  std::int64_t move_y_modifier = 0;
  std::int64_t move_x_amount = 0;
  std::int64_t move_y_amount = 0;
  bool moving = false;

  sim::StateResult _frame_0();
  sim::StateResult _frame_11();
  sim::StateResult _frame_12();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;

 private:
  engine::Vector2i direction() const;
};

}  // namespace characters::stickman
