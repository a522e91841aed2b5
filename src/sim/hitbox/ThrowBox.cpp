#include "sim/hitbox/ThrowBox.h"

namespace sim {

void ThrowBox::activate() {
  if (active) return;
  Hitbox::activate();
  priority = THROW_PRIORITY;
  spawn_particle_effect = false;
  throw_ = true;
}

void ThrowBox::copy_to(Hitbox& twin) const {
  Hitbox::copy_to(twin);
  if (auto* box = dynamic_cast<ThrowBox*>(&twin)) box->throw_state = throw_state;
}

}  // namespace sim
