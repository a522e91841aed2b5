/*
 * Gates the gun-butt strike by the fighter's gun and current state, on top of the base class's own
 * checks.
 */
#include "characters/swordandgun/PistolWhip.h"

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

bool PistolWhip::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && c->has_gun && CharacterState::is_usable();
}

bool PistolWhip::can_feint() const { return CharacterState::can_feint() && can_draw_cancel(); }

// A fighter that is not a cowboy gets true, leaving the base feint check to decide.
bool PistolWhip::can_draw_cancel() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return true;
  const std::string name = c->current_state_name();
  return name != "Brandish" && name != "QuickerDraw";
}

}  // namespace characters::swordandgun
