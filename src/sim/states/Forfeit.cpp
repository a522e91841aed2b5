/*
 * Marks the fighter as forfeiting on entry and decides when the move is offered.
 */
#include "sim/states/Forfeit.h"

#include "sim/fighter/Fighter.h"

namespace sim {

StateResult Forfeit::_enter() {
  if (Fighter* f = fighter()) f->forfeit();
  return std::nullopt;
}

bool Forfeit::is_usable() const {
  const Fighter* f = fighter();
  if (!f) return false;
  const PresentationSession& session = f->presentation_session;
  // Offline, ownership is not checked and only the option counts.
  if (session.online && f->id != session.local_player_id) return false;
  return session.forfeit_buttons_enabled;
}

}  // namespace sim
