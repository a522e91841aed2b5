/*
 * Moves the shuriken by its own step, makes it fall after LIFETIME, and merges it with what it
 * overlaps. _tick runs the shared flight first and then checks disabled again, because that flight
 * may have ended the shuriken. stack() stops at the first merge, since this shuriken is disabled
 * by then.
 */
#include "characters/stickman/ShurikenDefault.h"

#include "characters/stickman/Ninja.h"
#include "characters/stickman/NinjaShuriken.h"
#include "characters/stickman/Stackriken.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/MatchContext.h"

namespace characters::stickman {

void ShurikenDefault::move() {
  auto* shuriken = dynamic_cast<NinjaShuriken*>(host);
  if (!shuriken) {
    DefaultFireball::move();
    return;
  }
  const Fixed m = shuriken->speed_modifier();
  // dir_x goes in without the facing factor, as the relative move is made along the facing;
  // motion() applies it itself.
  shuriken->move_directly_relative(shuriken->dir_x * m, shuriken->dir_y * m);
}

sim::StateResult ShurikenDefault::_tick() {
  auto* shuriken = dynamic_cast<NinjaShuriken*>(host);
  if (!shuriken || shuriken->disabled) return std::nullopt;
  // The shared flight rules every tick (ground, walls, the scene's lifetime, hits), so a shuriken
  // always leaves the match; past LIFETIME it also drops.
  DefaultFireball::_tick();
  if (current_tick > LIFETIME && !shuriken->disabled) {
    shuriken->apply_grav();
    // Sideways velocity is zeroed so that these forces add only the fall.
    shuriken->set_vel(Fixed::zero(), shuriken->chara.get_vel_y());
    shuriken->apply_forces();
  }
  shuriken->sprite_rotation += sim::FixedMath::deg2rad(SPIN_DEGREES);
  if (!shuriken->disabled && shuriken->can_stack) stack();
  return std::nullopt;
}

void ShurikenDefault::stack() {
  auto* shuriken = static_cast<NinjaShuriken*>(host);
  Ninja* owner = ninja_owner(*shuriken);
  if (!owner || !shuriken->hurtbox) return;
  // While a Stackriken is out, other shurikens are passed over and only an overlap with the
  // Stackriken itself counts.
  const bool stackriken_out = owner->stackriken_out;
  for (sim::BaseObj* obj : owner->stackables()) {
    if (!obj || obj == shuriken || obj->disabled || obj->id != shuriken->id || !obj->hurtbox) continue;
    if (!shuriken->hurtbox->overlaps(*obj->hurtbox)) continue;
    if (auto* other = dynamic_cast<NinjaShuriken*>(obj)) {
      if (!other->can_stack || stackriken_out) continue;
      const sim::FixedVec2 a = shuriken->motion();
      const sim::FixedVec2 b = other->motion();
      const engine::Vector2i pos = shuriken->get_pos();
      sim::BaseObj* spawned = owner->spawn_object(STACKRIKEN_SCENE, pos.x, pos.y, false);
      if (auto* stackriken = dynamic_cast<Stackriken*>(spawned)) {
        // The two world motions add up, so x steps of 10 and -10 cancel and leave no sideways
        // force.
        stackriken->force_x = (a.x + b.x) * STACK_FORCE_MULTIPLIER;
        stackriken->force_y = (a.y + b.y) * STACK_FORCE_MULTIPLIER;
      }
      shuriken->disable();
      other->disable();
      return;
    }
    if (auto* stackriken = dynamic_cast<Stackriken*>(obj)) {
      const sim::FixedVec2 a = shuriken->motion();
      shuriken->disable();
      // Without a current state there is nothing to wind back or push, yet the shuriken is still
      // used up.
      if (stackriken->current_state()) {
        stackriken->refresh();
        stackriken->apply_force(a.x * STACKRIKEN_REFRESH_FORCE_MULTIPLIER,
                                a.y * STACKRIKEN_REFRESH_FORCE_MULTIPLIER);
      }
      return;
    }
  }
}

}  // namespace characters::stickman
