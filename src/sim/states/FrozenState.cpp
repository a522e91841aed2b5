/*
 * Holds a struck fighter for a number of ticks read from the entry data, then frees it in two
 * steps. _enter reads the hit, cuts the speed and saves the sprite's material before tinting it;
 * _tick moves or holds the fighter and compares current_tick with duration; _exit puts the look
 * back. did_snapshot joins both ends, so a look is restored only after one was saved.
 */
#include "sim/states/FrozenState.h"

#include "sim/fighter/Fighter.h"

namespace sim {

void FrozenState::init() {
  CharacterState::init();
  // The hit's hitstun, not the animation, decides how long the fighter stays frozen.
  endless = true;
}

void FrozenState::on_enter_tree() {
  CharacterState::on_enter_tree();
  is_hurt_state = true;
}

StateResult FrozenState::_enter() {
  // These defaults come first so that an entry without a usable hit record does not run on the
  // values of an earlier hit.
  duration = DEFAULT_DURATION;
  freeze_forces = false;
  hitbox = engine::Variant();
  can_act = false;
  if (data.is_dictionary()) {
    const engine::Variant record = data.as_dictionary().get("hitbox");
    if (record.is_dictionary()) {
      hitbox = record;
      const engine::Dictionary& hit = record.as_dictionary();
      // A missing or non-integer hitstun leaves the default of 60 ticks.
      if (const engine::Variant stun = hit.get("hitstun_ticks"); stun.is_int()) duration = stun.as_int();
      const engine::Variant misc = hit.get("misc_data");
      freeze_forces = misc.is_string() && misc.as_string().find("FreezeForces") != std::string::npos;
    }
  }

  Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (freeze_forces) {
    f->set_vel(Fixed::zero(), Fixed::zero());
  } else {
    const FixedVec2 vel = f->get_vel();
    const Fixed half = Fixed::from_text("0.5");
    // The speed is halved once, on entry: 8 becomes 4, and _tick then applies friction and gravity
    // as usual.
    f->set_vel(vel.x * half, vel.y * half);
  }

  SpriteMaterial& material = f->view.material;
  // Ghost copies wear no style, so they have nothing to give back.
  if (!f->is_ghost) {
    saved_color = material.color;
    saved_use_outline = material.use_outline;
    saved_outline_color = material.outline_color;
    saved_use_extra_color_1 = material.use_extra_color_1;
    saved_use_extra_color_2 = material.use_extra_color_2;
    did_snapshot = true;
  }
  material.color = FROZEN_INNER_COLOR;
  material.use_outline = true;
  material.outline_color = FROZEN_OUTLINE_COLOR;
  // A style's extra colours would paint over the ice.
  material.use_extra_color_1 = false;
  material.use_extra_color_2 = false;
  return std::nullopt;
}

StateResult FrozenState::_frame_0() {
  if (Fighter* f = fighter()) f->release_opponent();
  spawn_ice_crash();
  return std::nullopt;
}

StateResult FrozenState::_tick() {
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (freeze_forces) {
    f->set_vel(Fixed::zero(), Fixed::zero());
  } else {
    f->apply_grav();
    f->apply_fric();
    f->apply_forces();
  }
  f->update_grounded();
  if (current_tick < duration) return std::nullopt;
  // Leaving takes two ticks: with a duration of 60, tick 60 only opens the interrupt, and the next
  // tick returns the fallback state.
  if (!can_act) {
    enable_interrupt();
    can_act = true;
    return std::nullopt;
  }
  return fallback_state;
}

void FrozenState::_exit() {
  spawn_ice_crash();
  Fighter* f = fighter();
  if (!f) return;
  // _enter tints ghosts too but saves nothing for them, so their colour is reset instead.
  if (f->is_ghost) {
    f->reset_color();
    return;
  }
  if (!did_snapshot) return;
  SpriteMaterial& material = f->view.material;
  material.color = saved_color;
  material.use_outline = saved_use_outline;
  material.outline_color = saved_outline_color;
  material.use_extra_color_1 = saved_use_extra_color_1;
  material.use_extra_color_2 = saved_use_extra_color_2;
  did_snapshot = false;
}

void FrozenState::spawn_ice_crash() {
  Fighter* f = fighter();
  if (!f) return;
  const engine::Vector2i centre = f->get_hurtbox_center();
  f->spawn_particle_effect(ICE_CRASH_EFFECT, {Fixed::from_int(centre.x), Fixed::from_int(centre.y)});
}

}  // namespace sim
