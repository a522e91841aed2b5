/*
 * Chooses the follow-up on frame 0: "Shoot2" needs both quicker and a bullet left. An empty gun
 * can still be drawn while a super is available.
 */
#include "characters/swordandgun/Brandish.h"

#include "characters/swordandgun/Cowboy.h"

namespace characters::swordandgun {

sim::StateResult Brandish::_frame_0() {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  fallback_state = quicker && c && c->bullets_left > 0 ? "Shoot2" : "SlowHolster";
  return std::nullopt;
}

bool Brandish::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && SuperMove::is_usable() && (c->bullets_left > 0 || c->supers_available > 0) && c->has_gun;
}

}  // namespace characters::swordandgun
