/*
 * Runs the base activation first, then overrides priority, spark and throw flag.
 */
#include "sim/hitbox/ThrowBox.h"

namespace sim {

void ThrowBox::activate() {
  if (active) return;
  Hitbox::activate();
  priority = THROW_PRIORITY;
  spawn_particle_effect = false;
  throw_ = true;
}

}  // namespace sim
