/*
 * Raises the fighter's combo proration to at least BITE_PRORATION and keeps a single live poison,
 * tracked by object name.
 */
#include "characters/mutant/BiteThrow.h"

#include <algorithm>

#include "characters/mutant/Mutant.h"
#include "characters/mutant/Poison.h"

namespace characters::mutant {

sim::StateResult BiteThrow::_frame_0() {
  if (auto* m = dynamic_cast<Mutant*>(fighter())) {
    m->combo_proration = std::max<std::int64_t>(m->combo_proration, BITE_PRORATION);
    m->combo_proration_set = true;
  }
  return std::nullopt;
}

void BiteThrow::process_projectile(sim::BaseObj& projectile) {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return;
  // The stored name may no longer lead to a live poison, or may be the incoming one's own; either
  // way the incoming poison is kept.
  if (auto* live = dynamic_cast<Poison*>(m->obj_from_name(m->poison_projectile));
      live && !live->disabled && live != &projectile) {
    live->restart();
    projectile.disable();
    return;
  }
  m->poison_projectile = projectile.obj_name;
}

}  // namespace characters::mutant
