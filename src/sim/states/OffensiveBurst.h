#pragma once
// The offensive burst: spends a burst stock while pressing or comboing (usable only then). Its hit
// slows the burster's burst meter for the rest of the combo; what the hit itself does is the hit
// type's rule. A character may extend it.

#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class OffensiveBurst : public CharacterState {
  STILLFRAME_NODE(OffensiveBurst)

  static constexpr bool IS_BURST = true;

  OffensiveBurst() = default;
  explicit OffensiveBurst(std::string name) : CharacterState(std::move(name)) {}

  bool started_falling = false;

  StateResult _enter() override;
  StateResult _frame_15();
  StateResult _tick() override;
  bool is_usable() const override;
  void _on_hit_something(BaseObj& obj, ObjectHitbox& hitbox) override;
};

}  // namespace sim
