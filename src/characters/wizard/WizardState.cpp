/*
 * Queues the orb attack of a wizard move and reads the move's input data. Entering a state clears
 * the once-only flag, and each tick runs OrbTrigger::step ahead of the base tick. The free helpers
 * answer unusable input with null, an empty value or a fallback.
 */
#include "characters/wizard/WizardState.h"

#include <algorithm>

#include "characters/wizard/Orb.h"
#include "characters/wizard/Wizard.h"

namespace characters::wizard {

void OrbTrigger::step(const sim::CharacterState& state) {
  if (state.current_tick != 0 || triggered_orb_attack || !trigger_orb_attack) return;
  const auto* w = dynamic_cast<const Wizard*>(state.fighter());
  Orb* o = w ? w->orb() : nullptr;
  if (!o) return;
  o->trigger_attack(trigger_orb_type, trigger_orb_delay);
  // Set only after the orb has been told, so an entry that found no orb leaves the flag false.
  triggered_orb_attack = true;
}

Wizard* WizardState::wizard() const { return dynamic_cast<Wizard*>(fighter()); }

sim::StateResult WizardState::_enter_shared() {
  sim::StateResult result = CharacterState::_enter_shared();
  triggered_orb_attack = false;
  return result;
}

sim::StateResult WizardState::_tick_shared() {
  step(*this);
  return CharacterState::_tick_shared();
}

sim::Hitbox* hitbox_at(const sim::ObjectState& state, std::size_t index) {
  return index < state.all_hitbox_nodes.size() ? state.all_hitbox_nodes[index] : nullptr;
}

engine::Variant data_part(const engine::Variant& data, const char* key) {
  if (!data.is_dictionary()) return {};
  return data.as_dictionary().get(key);
}

sim::FixedVec2 move_dir(const engine::Variant& data, std::int64_t fallback_x, std::int64_t fallback_y) {
  std::int64_t x = fallback_x, y = fallback_y;
  if (data.is_dictionary()) {
    const engine::Variant vx = data.as_dictionary().get("x");
    const engine::Variant vy = data.as_dictionary().get("y");
    // Both parts must be whole numbers, or the fallback replaces the pair: x = 50 without a y
    // gives neither. An x of 250 becomes 100.
    if (vx.is_int() && vy.is_int()) {
      x = std::clamp<std::int64_t>(vx.as_int(), -100, 100);
      y = std::clamp<std::int64_t>(vy.as_int(), -100, 100);
    }
  }
  return {sim::Fixed::from_int(x), sim::Fixed::from_int(y)};
}

}  // namespace characters::wizard
