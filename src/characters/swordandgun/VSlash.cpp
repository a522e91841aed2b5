/*
 * On tick 3, initiative allows the self-cancel and moves the counter to 5; without it, neither
 * happens.
 */
#include "characters/swordandgun/VSlash.h"

#include "sim/fighter/Fighter.h"

namespace characters::swordandgun {

sim::StateResult VSlash::_tick() {
  const sim::Fighter* f = fighter();
  if (!f || current_tick != 3) return std::nullopt;
  self_hit_cancellable = f->initiative;
  if (f->initiative) current_tick = 5;
  return std::nullopt;
}

}  // namespace characters::swordandgun
