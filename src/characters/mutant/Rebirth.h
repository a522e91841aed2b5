#pragma once
// The rebirth: a reach that pulls the touched opponent in and, on connecting, heals the mutant by 25
// (past its maximum health when it is near it), refreshes its air options and earns a pip.

#include <string>
#include <utility>

#include "characters/mutant/BeastState.h"
#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class Rebirth : public BeastState, public RebirthConstants {
  STILLFRAME_NODE(Rebirth)

  Rebirth() = default;
  explicit Rebirth(std::string name) : BeastState(std::move(name)) {}

  bool pulling = false;

  sim::StateResult _enter() override;
  sim::StateResult _frame_0();
  sim::StateResult _frame_11();
  sim::StateResult _frame_14();
  sim::StateResult _tick() override;
  void detect(sim::BaseObj& obj) override;
  void _on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) override;
  void on_got_blocked() override;
  void _exit() override;

 private:
  void connect();
};

}  // namespace characters::mutant
