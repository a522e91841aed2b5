/*
 * Connects the rope to the cowboy who threw it. In flight it looks for an overlap with the
 * opponent's hurtbox, reports the catch to the cowboy's LassoState and then holds. Disabling the
 * rope frees the opponent and drops the cowboy's reference to it.
 */
#include "characters/swordandgun/Lasso.h"

#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/LassoState.h"

namespace characters::swordandgun {

void Lasso::hit(sim::BaseObj& obj) {
  Cowboy* cowboy = cowboy_owner(*this);
  if (!cowboy) return;
  if (auto* throwing = dynamic_cast<LassoState*>(cowboy->current_state())) throwing->on_lasso_hit(obj);
}

void Lasso::disable() {
  // A second call stops here, so a late disable can't release an opponent caught by a newer rope.
  if (disabled) return;
  BaseProjectile::disable();
  Cowboy* cowboy = cowboy_owner(*this);
  if (!cowboy) return;
  cowboy->release_opponent();
  // The name is cleared only if it is still this rope's, so a newer lasso keeps its entry.
  if (cowboy->lasso_projectile == obj_name) cowboy->lasso_projectile.clear();
}

void Lasso::on_got_parried() {
  BaseProjectile::on_got_parried();
  Cowboy* cowboy = cowboy_owner(*this);
  if (!cowboy) return;
  const std::int64_t toward =
      cowboy->get_opponent_dir() != 0 ? cowboy->get_opponent_dir() : cowboy->get_facing_int();
  cowboy->change_state("Roll", engine::Dictionary{{"x", toward}, {"no_invuln", true}});
  cowboy->lasso_parried = true;
}

sim::StateResult LassoDefault::_tick() {
  auto* lasso = dynamic_cast<Lasso*>(host);
  Cowboy* cowboy = lasso ? cowboy_owner(*lasso) : nullptr;
  sim::Fighter* other = cowboy ? cowboy->opponent() : nullptr;
  // An invulnerable opponent isn't caught; the rope flies on and can catch him on a later tick.
  if (lasso && !lasso->disabled && other && other->hurtbox && lasso->hurtbox && !other->invulnerable &&
      lasso->hurtbox->overlaps(*other->hurtbox)) {
    lasso->hit(*other);
    queue_state_change("Holding");
    return std::nullopt;
  }
  return DefaultFireball::_tick();
}

sim::StateResult LassoHolding::_tick() {
  if (!host) return std::nullopt;
  Cowboy* cowboy = cowboy_owner(*host);
  // The rope holds only through the lasso's own follow-ups; any other state of the cowboy (a move,
  // a hit, a fall) lets go, so no hold outlasts the moves that use it.
  if (cowboy && !Cowboy::holds_with_lasso(cowboy->current_state_name())) host->disable();
  return std::nullopt;
}

}  // namespace characters::swordandgun
