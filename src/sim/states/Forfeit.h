#pragma once
// Giving up. The action that selects it starts the fighter's forfeit countdown, which ends in
// ForfeitExplosion, and the match's forfeit for the side (the turn step, live and in playback alike);
// entering marks the fighter as forfeiting for the action panel. Offered only with the forfeit option
// on and, online, only to the local player's own fighter.

#include <string>

#include "sim/states/CharacterState.h"

namespace sim {

class Forfeit : public CharacterState {
  STILLFRAME_NODE(Forfeit)

  Forfeit() = default;
  explicit Forfeit(std::string name) : CharacterState(std::move(name)) {}

  StateResult _enter() override;
  // Replaces the base rule.
  bool is_usable() const override;
};

}  // namespace sim
