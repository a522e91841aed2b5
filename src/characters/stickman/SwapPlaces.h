#pragma once
// Swaps places with one of the ninja's own objects near the opponent (each object once a match);
// backing off through a swap in neutral costs penalty, and so does crossing through the opponent.

#include <string>
#include <utility>
#include <vector>

#include "characters/stickman/NinjaConstants.h"
#include "sim/states/CharacterState.h"

namespace characters::stickman {

class SwapPlaces : public sim::CharacterState, public SwapPlacesConstants {
  STILLFRAME_NODE(SwapPlaces)

  SwapPlaces() = default;
  explicit SwapPlaces(std::string name) : CharacterState(std::move(name)) {}

  std::string obj_name;

  // The objects a swap may take now, in the match's order.
  std::vector<sim::BaseObj*> usable_objects() const;

  sim::StateResult _frame_0();
  sim::StateResult _frame_6();
  sim::StateResult _frame_7();
  bool is_usable() const override;

 private:
  // Calls visit(object) for each object usable_objects would list, in order, until visit answers false.
  template <typename Visit>
  void for_each_usable_object(Visit visit) const;
};

}  // namespace characters::stickman
