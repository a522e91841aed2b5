/*
 * Moves each thorn by a fixed step per tick and links the thorns of one barrage through the
 * owner's thorn_set. set_flight must run before the thorn can travel, as move only applies the
 * stored step. A hit on a fighter sets a flag on the other thorns, and that flag is part of the
 * state hash.
 */
#include "characters/mutant/CausticThorn.h"

#include "characters/mutant/Mutant.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"

namespace characters::mutant {

void CausticThorn::set_flight(sim::FixedVec2 dir, Fixed angle) {
  move_vec = sim::FixedMath::normalized_vec_times(dir.x, dir.y, MOVE_SPEED);
  sprite_rotation = angle;
}

std::uint32_t CausticThorn::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          combo_scaling_disabled, move_vec.x.raw(), move_vec.y.raw()});
}

void CausticThornDefault::move() {
  if (auto* thorn = dynamic_cast<CausticThorn*>(host))
    thorn->move_directly(thorn->move_vec.x, thorn->move_vec.y);
}

void CausticThornDefault::fizzle() {
  // Tested before the base fizzle, so a thorn that is already disabled spawns no effect.
  if (host && !host->disabled) host->spawn_particle_effect_relative(CausticThorn::FIZZLE_EFFECT);
  DefaultFireball::fizzle();
}

void CausticThornDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  DefaultFireball::_on_hit_something(obj, hitbox);
  if (!dynamic_cast<sim::Fighter*>(&obj) || !host) return;
  Mutant* m = mutant_owner(*host);
  if (!m) return;
  for (const engine::Variant& name : m->thorn_set) {
    // The thorn that hit keeps its own scaling; names that no longer lead to a thorn are passed
    // over.
    if (!name.is_string() || name.as_string() == host->obj_name) continue;
    if (auto* other = dynamic_cast<CausticThorn*>(m->obj_from_name(name.as_string())))
      other->combo_scaling_disabled = true;
  }
}

}  // namespace characters::mutant
