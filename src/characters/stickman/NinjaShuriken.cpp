/*
 * Scales the shuriken's own step into world motion and adds its extra fields to the state hash.
 * The speed factor is looked up in the current state's data on every call, not stored.
 */
#include "characters/stickman/NinjaShuriken.h"

#include "engine/ValueHash.h"
#include "sim/object/StateInterface.h"

namespace characters::stickman {

sim::Fixed NinjaShuriken::speed_modifier() const {
  const sim::StateInterface* state = current_state();
  if (!state || !state->data.is_dictionary()) return sim::Fixed::one();
  const engine::Variant m = state->data.as_dictionary().get("speed_modifier");
  if (m.is_int()) return sim::Fixed::from_int(m.as_int());
  // Text such as "1.5" is parsed; text that fails to parse counts as 1.
  if (m.is_string()) return sim::Fixed::parse(m.as_string()).value_or(sim::Fixed::one());
  return sim::Fixed::one();
}

sim::FixedVec2 NinjaShuriken::motion() const {
  const sim::Fixed m = speed_modifier();
  // Only x is mirrored: dir_x 10 facing -1 at factor 1.5 gives -15.
  return {dir_x * sim::Fixed::from_int(get_facing_int()) * m, dir_y * m};
}

void NinjaShuriken::on_got_parried() {
  BaseProjectile::on_got_parried();
  can_stack = false;
}

std::uint32_t NinjaShuriken::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          dir_x.raw(), dir_y.raw(), can_stack});
}

}  // namespace characters::stickman
