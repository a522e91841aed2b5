#pragma once
// The thrust, and with `teleport` the teleporting thrust: it lags one tick per 20 px the opponent
// stands beyond 200 (at most 8), then appears 32 px past him, facing him and moving with him.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class Impale : public sim::CharacterState, public ImpaleConstants {
  STILLFRAME_NODE(Impale)

  Impale() = default;
  explicit Impale(std::string name) : CharacterState(std::move(name)) {}

  bool teleport = false;
  bool hit = false;
  std::int64_t tp_pos_x = 0;
  std::int64_t tp_pos_y = 0;
  Fixed tp_vel_x;
  Fixed tp_vel_y;
  std::int64_t lag_frames = 0;
  std::int64_t dir = 1;

  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
  sim::StateResult _frame_6();
  sim::StateResult _frame_7();
  sim::StateResult _frame_8();
  sim::StateResult _frame_12();
  sim::StateResult _tick() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  // Aims 32 px past the opponent: on the far side from where the cowboy stands (reverse), or on the
  // side he now faces from.
  void align(bool reverse = true);

 private:
  void take_target();
};

}  // namespace characters::swordandgun
