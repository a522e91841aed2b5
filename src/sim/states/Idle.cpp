/*
 * Applies friction and forces, then tests for air before health, so with auto_fall an airborne
 * fighter without health falls before it goes down.
 */
#include "sim/states/Idle.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult Idle::_enter() {
  if (auto_fall && host && !host->is_grounded()) return std::string(FALL);
  return std::nullopt;
}

StateResult Idle::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  f->apply_fric();
  f->apply_forces();
  if (auto_fall && !f->is_grounded()) return std::string(FALL);
  if (f->hp <= 0) return std::string("Knockdown");
  return std::nullopt;
}

}  // namespace sim
