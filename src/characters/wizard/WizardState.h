#pragma once
// The base of the wizard's move states: on the move's second tick it asks a live orb to queue the
// attack the move names (trigger_orb_type, after trigger_orb_delay orb ticks), once per entry. Without
// an orb at that moment nothing is queued, and the move does not try again later in that entry.

#include <cstdint>
#include <string>
#include <utility>

#include "sim/states/CharacterState.h"
#include "sim/states/SuperMove.h"

namespace sim {
class Hitbox;
}

namespace characters::wizard {

class Wizard;

// The orb step shared by WizardState and EnergyBomb, which is a super move.
struct OrbTrigger {
  bool trigger_orb_attack = true;
  std::string trigger_orb_type;
  std::int64_t trigger_orb_delay = 20;
  bool triggered_orb_attack = false;

  void step(const sim::CharacterState& state);
};

class WizardState : public sim::CharacterState, public OrbTrigger {
  STILLFRAME_NODE(WizardState)

  WizardState() = default;
  explicit WizardState(std::string name) : CharacterState(std::move(name)) {}

  sim::StateResult _enter_shared() override;
  sim::StateResult _tick_shared() override;

 protected:
  Wizard* wizard() const;
};

// A move's {x, y} direction input (whole percents, each clamped to -100..100); `fallback` without one.
sim::FixedVec2 move_dir(const engine::Variant& data, std::int64_t fallback_x, std::int64_t fallback_y);
// A state's hitbox by its place among the state's hitboxes (child order), or null. The match renames
// hitboxes after their object, so their scene names cannot find them.
sim::Hitbox* hitbox_at(const sim::ObjectState& state, std::size_t index);
// The named part of a move's data dictionary (none when the data is no dictionary).
engine::Variant data_part(const engine::Variant& data, const char* key);

}  // namespace characters::wizard
