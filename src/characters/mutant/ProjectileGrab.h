#pragma once
// The vault: the mutant grabs onto the first object its detect box touches and springs off it, along
// the aim; each later vault off its own objects in one airtime, outside a combo, is 0.85 times as
// strong as the one before. The rise after it is ProjectileGrabJump.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class ProjectileGrab : public BeastState, public ProjectileGrabConstants {
  STILLFRAME_NODE(ProjectileGrab)

  ProjectileGrab() = default;
  explicit ProjectileGrab(std::string name) : BeastState(std::move(name)) {}

  // An object was vaulted off in this use.
  bool vaulted = false;
  // The strength of this use's vault (1 until one happened).
  Fixed last_vault_factor = Fixed::one();

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_5();
  sim::StateResult _frame_14();
  sim::StateResult _frame_16();
  void detect(sim::BaseObj& obj) override;
};

class ProjectileGrabJump : public sim::CharacterState {
  STILLFRAME_NODE(ProjectileGrabJump)

  ProjectileGrabJump() = default;
  explicit ProjectileGrabJump(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_3();
};

}  // namespace characters::mutant
