#pragma once
// Summons a helper: a forward direction calls the kunai thrower, straight down the slide kicker; each
// only while it is not out already. A direction whose helper is out summons nothing (and the action
// check refuses it).

#include <optional>
#include <string>
#include <utility>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class Summon : public sim::CharacterState, public SummonConstants {
  STILLFRAME_NODE(Summon)

  Summon() = default;
  explicit Summon(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _frame_4();
  sim::StateResult _tick() override;
  bool is_usable() const override;
  std::string move_data_fault(const engine::Variant& data) const override;
  // The panel offers a helper's directions only while that helper can be called.
  std::optional<bool> data_option_direction_offered(const std::string& name,
                                                    const std::string& dir) const override;

  // The 8-way direction of the data, each part brought into -1..1.
  static engine::Vector2i direction_of(const engine::Variant& data);
};

}  // namespace characters::stickman
