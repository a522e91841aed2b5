#pragma once
// The lasso moves: the throw (`LassoState`), the yank (`LassoPull`) and the reel into the lasso
// throw (`LassoReel`). Each frees the opponent and ends the lasso when it ends without a catch or
// after use, so he is never left held without a rope.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::swordandgun {

class Cowboy;

class LassoState : public sim::CharacterState, public LassoConstants {
  STILLFRAME_NODE(LassoState)

  LassoState() = default;
  explicit LassoState(std::string name) : CharacterState(std::move(name)) {}

  static constexpr const char* LASSO_SCENE = "res://characters/swordandgun/projectiles/Lasso";

  bool lasso_hit = false;
  std::int64_t lasso_hit_frame = 0;
  std::int64_t scene_anim_length = -1;

  sim::StateResult _enter() override;
  sim::StateResult _frame_7();
  sim::StateResult _tick() override;
  void _exit() override;
  bool is_usable() const override;
  void on_lasso_hit(sim::BaseObj& obj);
};

class LassoPull : public sim::CharacterState, public LassoConstants {
  STILLFRAME_NODE(LassoPull)

  LassoPull() = default;
  explicit LassoPull(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_12();
  sim::StateResult _tick() override;
  void _exit() override;
};

class LassoReel : public sim::CharacterState, public LassoConstants {
  STILLFRAME_NODE(LassoReel)

  LassoReel() = default;
  explicit LassoReel(std::string name) : CharacterState(std::move(name)) {}

  bool grabbed = false;

  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
  void _exit() override;
};

}  // namespace characters::swordandgun
