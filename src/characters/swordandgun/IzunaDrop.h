#pragma once
// The lasso throw's finisher: a backward hop, swishes toward the opponent on the way down, and the
// slam on landing. He is drawn over the opponent, and both are drawn upside down while he falls.

#include <cstdint>
#include <string>
#include <utility>

#include "characters/swordandgun/CowboyConstants.h"
#include "sim/states/ThrowState.h"

namespace characters::swordandgun {

class IzunaDrop : public sim::ThrowState, public IzunaDropConstants {
  STILLFRAME_NODE(IzunaDrop)

  IzunaDrop() = default;
  explicit IzunaDrop(std::string name) : ThrowState(std::move(name)) {}

  std::int64_t dir = -1;
  bool landed = false;

  sim::StateResult _frame_0();
  sim::StateResult _tick() override;
  void _exit() override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
};

}  // namespace characters::swordandgun
