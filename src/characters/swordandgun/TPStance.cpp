/*
 * Keeps the direction chosen on entering the stance on the cowboy himself, where
 * Teleport::_frame_0 reads it back.
 */
#include "characters/swordandgun/TPStance.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

sim::StateResult TPStance::_enter() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  // Without data the stored direction stays as it was.
  if (!c || !data.is_dictionary()) return std::nullopt;
  const engine::Variant x = data.as_dictionary().get("x");
  const engine::Variant y = data.as_dictionary().get("y");
  // Both parts must be integers or neither is stored. An x of 150 is kept as 100.
  if (!x.is_int() || !y.is_int()) return std::nullopt;
  c->stance_teleport_x = std::clamp<std::int64_t>(x.as_int(), -100, 100);
  c->stance_teleport_y = std::clamp<std::int64_t>(y.as_int(), -100, 100);
  return std::nullopt;
}

}  // namespace characters::swordandgun
