/*
 * Hooks at ticks 7 and 15 add the sound and the skip, while is_usable narrows the base taunt's own
 * rule.
 */
#include "characters/swordandgun/CowboyTaunt.h"

#include "sim/fighter/Fighter.h"

namespace characters::swordandgun {

sim::StateResult CowboyTaunt::_frame_7() {
  if (sim::Fighter* f = fighter()) f->play_sound("Block");
  return std::nullopt;
}

sim::StateResult CowboyTaunt::_frame_15() {
  // Goes by the state's name, not the guntrick flag; the counter moves from 15 to 17.
  if (get_name() == "Guntrick") current_tick += 2;
  return std::nullopt;
}

bool CowboyTaunt::is_usable() const {
  if (!Taunt::is_usable()) return false;
  if (!guntrick) return true;
  const sim::Fighter* f = fighter();
  const sim::Fighter* other = f ? f->opponent() : nullptr;
  // With no opponent the gun trick is refused.
  return other && other->busy_interrupt;
}

}  // namespace characters::swordandgun
