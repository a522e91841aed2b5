#pragma once
// A move that needs and spends super bars. It runs the shared super bookkeeping with its own set of
// settings (these, not the underscored ones every move has).

#include <cstdint>
#include <string>

#include "sim/states/CharacterState.h"
#include "sim/states/SuperBookkeeping.h"

namespace sim {

class SuperMove : public CharacterState {
  STILLFRAME_NODE(SuperMove)

  SuperMove() = default;
  explicit SuperMove(std::string name) : CharacterState(std::move(name)) {}

  std::int64_t super_level = 1;
  std::int64_t supers_used = -1;  // -1: spends super_level
  std::int64_t super_freeze_ticks = 15;
  bool super_effect = true;
  bool scale_combo_meter = true;

  SuperCost super_cost() const;
  StateResult _frame_0_shared() override;
  bool is_usable() const override;
};

}  // namespace sim
