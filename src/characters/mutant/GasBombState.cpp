#include "characters/mutant/GasBombState.h"

#include <algorithm>

#include "characters/mutant/Mutant.h"

namespace characters::mutant {

namespace {

std::int64_t percent(const engine::Variant& data, const char* key) {
  if (!data.is_dictionary()) return 0;
  const engine::Variant v = data.as_dictionary().get(key);
  return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -100, 100) : 0;
}

}  // namespace

bool GasBombState::is_usable() const {
  const auto* m = dynamic_cast<const Mutant*>(fighter());
  return m && !m->gas_bomb_live() && !m->bloomed_last_turn && BeastState::is_usable();
}

void GasBombState::process_projectile(sim::BaseObj& projectile) {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m) return;
  projectile.set_grounded(false);
  const sim::FixedVec2 force =
      xy_to_dir(Fixed::from_int(percent(data, "x")), Fixed::from_int(percent(data, "y")), FORCE);
  // The aim is forward-relative, as the data panel draws it.
  projectile.apply_force(force.x * Fixed::from_int(m->get_facing_int()), force.y);
  m->gas_bomb_projectile = projectile.obj_name;
}

}  // namespace characters::mutant
