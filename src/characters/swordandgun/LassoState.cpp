/*
 * Throws the rope, then handles the two ways to use a catch. The rope is spawned on tick 7 and
 * found later through the cowboy's lasso_projectile name; when it touches the opponent it calls
 * on_lasso_hit, which moves both fighters to their next states. Pull strikes the caught opponent
 * at his own position, and reel shifts him a step per tick until he is near enough for IzunaDrop.
 */
#include "characters/swordandgun/LassoState.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/Gun.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/MoveDataPart.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

// Disabling a live rope also releases the opponent; the clear afterwards covers a rope that is
// already gone.
void end_lasso(Cowboy& c) {
  if (sim::BaseObj* lasso = c.live_object(c.lasso_projectile)) lasso->disable();
  c.lasso_projectile.clear();
}

Fixed centre_distance(const sim::BaseObj& a, const sim::BaseObj& b) {
  const engine::Vector2i p = a.get_hurtbox_center();
  const engine::Vector2i q = b.get_hurtbox_center();
  return FixedMath::vec_dist(Fixed::from_int(p.x), Fixed::from_int(p.y), Fixed::from_int(q.x),
                             Fixed::from_int(q.y));
}

}  // namespace

sim::StateResult LassoState::_enter() {
  // -1 marks the length as not yet saved. The first entry stores it and later ones restore it,
  // undoing changes made during a use.
  if (scene_anim_length < 0) scene_anim_length = anim_length;
  anim_length = scene_anim_length;
  lasso_hit = false;
  lasso_hit_frame = 0;
  fallback_state = "Wait";
  return std::nullopt;
}

sim::StateResult LassoState::_frame_7() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  sim::BaseObj* lasso = c->spawn_object(LASSO_SCENE, 16, -16);
  if (!lasso) return std::nullopt;
  c->lasso_projectile = lasso->obj_name;
  const FixedVec2 dir =
      xy_to_dir(Fixed::from_int(sim::data_part(data, "x")), Fixed::from_int(sim::data_part(data, "y")));
  // The aim's x is in stage terms and the force is relative to facing: aiming left (-1) while
  // facing left (-1) gives 1, which is forward.
  lasso->apply_force_relative(dir.x * Fixed::from_int(c->get_facing_int()) * THROW_SPEED,
                              dir.y * THROW_SPEED);
  const FixedVec2 vel = c->get_vel();
  lasso->apply_force(vel.x, vel.y);
  return std::nullopt;
}

void LassoState::on_lasso_hit(sim::BaseObj& obj) {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  // This must be set before the cowboy's state change below: _exit ends the rope when it is false,
  // which would free the opponent just caught.
  lasso_hit = true;
  lasso_hit_frame = current_tick;
  if (sim::BaseObj* lasso = c->live_object(c->lasso_projectile)) {
    const engine::Vector2i centre = obj.get_hurtbox_center();
    lasso->set_pos(centre.x, centre.y);
  }
  if (auto* caught = dynamic_cast<sim::Fighter*>(&obj)) caught->change_state("Grabbed");
  c->change_state("LassoHit");
}

sim::StateResult LassoState::_tick() {
  if (Cowboy* c = dynamic_cast<Cowboy*>(fighter())) {
    c->apply_grav();
    c->apply_fric();
    c->apply_forces();
  }
  return std::nullopt;
}

void LassoState::_exit() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (c && !lasso_hit) end_lasso(*c);
}

bool LassoState::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return false;
  // The rope is still tied to a lassoed gun, so it can't be thrown until that ends.
  if (const auto* gun = dynamic_cast<const Gun*>(c->live_object(c->gun_projectile)); gun && gun->lassoed)
    return false;
  return CharacterState::is_usable();
}

sim::StateResult LassoPull::_frame_12() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!c || !other) return std::nullopt;
  end_lasso(*c);
  const FixedVec2 dir =
      xy_to_dir(Fixed::from_int(sim::data_part(data, "x")), Fixed::from_int(sim::data_part(data, "y")));
  c->release_opponent();
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->dir_x = dir.x * Fixed::from_int(c->get_facing_int());
    hitbox->dir_y = dir.y;
    // Placing the hitbox on the opponent's centre and calling hit directly lets the yank reach him
    // at whatever distance he was caught.
    const engine::Vector2i offset = c->obj_local_center(*other);
    hitbox->x = offset.x;
    hitbox->y = offset.y;
    activate_hitbox(*hitbox);
    hitbox->hit(*other);
  }
  c->apply_force(dir.x * PULL_FORCE, dir.y * PULL_FORCE);
  c->move_directly(dir.x * MOVE_AMOUNT, dir.y * MOVE_AMOUNT);
  return std::nullopt;
}

sim::StateResult LassoPull::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (c && current_tick > 10) {
    c->apply_fric();
    c->apply_grav();
    c->apply_forces();
  }
  return std::nullopt;
}

void LassoPull::_exit() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  // This also covers a pull cut short before tick 12, when the opponent is still held.
  c->release_opponent();
  end_lasso(*c);
}

sim::StateResult LassoReel::_frame_0() {
  grabbed = false;
  return std::nullopt;
}

sim::StateResult LassoReel::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::Fighter* other = c ? c->opponent() : nullptr;
  // Reset on each tick, so it is true in _exit only when this state itself handed over to
  // IzunaDrop.
  grabbed = false;
  if (!c || !other) return std::nullopt;
  if (current_tick > 1 && centre_distance(*c, *other) < GRAB_DISTANCE) {
    grabbed = true;
    return std::string("IzunaDrop");
  }
  const engine::Vector2i theirs = other->get_pos();
  const engine::Vector2i mine = c->get_pos();
  const FixedVec2 step = FixedMath::normalized_vec_times(Fixed::from_int(theirs.x - mine.x),
                                                         Fixed::from_int(theirs.y - mine.y), PULL_SPEED);
  const std::int64_t x = FixedMath::round(Fixed::from_int(theirs.x) + step.x);
  const std::int64_t y = FixedMath::round(Fixed::from_int(theirs.y) + step.y);
  // He is placed directly, not pushed by a force, so his own momentum has no part in the step; the
  // rope's end follows 16 px above his position.
  other->set_pos(x, y);
  other->update_data();
  if (sim::BaseObj* lasso = c->live_object(c->lasso_projectile)) lasso->set_pos(x, y - 16);
  return std::nullopt;
}

void LassoReel::_exit() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  end_lasso(*c);
  // After a grab IzunaDrop takes over the opponent; otherwise he must be put back into Wait here.
  if (!grabbed) {
    if (sim::Fighter* other = c->opponent()) other->change_state("Wait");
  }
}

}  // namespace characters::swordandgun
