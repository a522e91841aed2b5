/*
 * Drives both the short-lived straight bullet and the frozen round. BulletDefault scales its
 * hitboxes, places the bullet and disables it on frame 5. The frozen round passes through f0 to
 * f3, driven either by its state's own schedule or by the countdowns in Bullet::tick, which
 * shoot() and hit_by() start. A running countdown makes the schedule stand aside, so the two do
 * not both run the steps in one tick.
 */
#include "characters/swordandgun/Bullet.h"

#include <algorithm>

#include "characters/HurtboxCentre.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/NewBullet.h"
#include "engine/ValueHash.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxData.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

// The damage and hitstun of a round's hitboxes, fallen off with its distance.
void scale_hitboxes(const Bullet& round, const std::vector<sim::Hitbox*>& hitboxes) {
  // The values are overwritten in place, so a second call on the same hitboxes would scale them
  // again. A negative damage_in_combo is left untouched.
  for (sim::Hitbox* hitbox : hitboxes) {
    hitbox->damage = round.scale_damage(hitbox->damage);
    if (hitbox->damage_in_combo >= 0) hitbox->damage_in_combo = round.scale_damage(hitbox->damage_in_combo);
    hitbox->minimum_damage = round.scale_damage(hitbox->minimum_damage);
    hitbox->hitstun_ticks = round.scale_hitstun(hitbox->hitstun_ticks);
  }
}

// Damage 100 at distance 296 loses 0.85 * 40 and gives 66; at 356 it would drop to 15, so the
// floor 100 / 2.5 = 40 holds.
std::int64_t fall_off(std::int64_t value, Fixed distance, Fixed per_pixel, Fixed divisor) {
  const Fixed v = Fixed::from_int(value);
  const Fixed scaled = v - per_pixel * (distance - BulletConstants::MIN_DISTANCE_START_SCALING);
  return FixedMath::round(std::max(scaled, v / divisor));
}

}  // namespace

std::int64_t Bullet::scale_damage(std::int64_t damage) const {
  if (frozen || distance < MIN_DISTANCE_START_SCALING) return damage;
  return fall_off(damage, distance, DAMAGE_FALLOFF_PER_PIXEL, MIN_DAMAGE_DIVISOR);
}

std::int64_t Bullet::scale_hitstun(std::int64_t hitstun) const {
  if (distance < MIN_DISTANCE_START_SCALING) return hitstun;
  return fall_off(hitstun, distance, HITSTUN_FALLOFF_PER_PIXEL, MIN_HITSTUN_DIVISOR);
}

// Covers the fields that steer the firing; sprite_visible stays out as it is presentation only.
std::uint32_t Bullet::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), frozen,
                                          distance.raw(), shoot_timer, shoot_frame, shot, got_hit,
                                          last_hit_by, dir_x.raw(), dir_y.raw()});
}

// Once a striker is named there is no falling back to the round's own fighter: a name that finds
// no fighter gives null.
sim::Fighter* Bullet::get_owned_fighter() const {
  if (last_hit_by.empty()) return dynamic_cast<sim::Fighter*>(get_fighter());
  return dynamic_cast<sim::Fighter*>(obj_from_name(last_hit_by));
}

void Bullet::shoot() {
  // An order already running counts as having fired: a second order does not put the shot off.
  if (shot || shoot_timer > 0) return;
  shoot_timer = SHOOT_TIMER;
}

void Bullet::tick() {
  BaseProjectile::tick();
  if (disabled) return;
  auto* state = dynamic_cast<TemporalRoundDefault*>(current_state());
  if (!state) return;
  // The firing countdown first: an order that runs out now fires on the next tick.
  if (shoot_frame > 0) {
    --shoot_frame;
    if (shoot_frame == 1) state->f2();
    if (shoot_frame == 0) state->f3();
  }
  // The tick that ends the timer measures; the next one brings shoot_frame to 1 and fires, and the
  // one after reaches 0 and vanishes.
  if (shoot_timer > 0 && --shoot_timer == 0) {
    state->f1();
    shoot_frame = 2;
  }
}

void Bullet::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  if (!frozen || record.throw_ || got_hit) return;
  got_hit = true;
  // A strike skips f1, so nothing is measured or scaled. Setting shot blocks later orders, and
  // clearing the timer drops one already running, which would otherwise restart shoot_frame.
  shot = true;
  shoot_timer = 0;
  shoot_frame = 2;
  if (auto* fighter = dynamic_cast<sim::Fighter*>(obj_from_name(record.host)))
    last_hit_by = fighter->obj_name;
  const FixedVec2 d = FixedMath::normalized_vec(record.dir_x, record.dir_y);
  dir_x = d.x * get_hitbox_x_dir(record);
  dir_y = d.y;
}

// ---- The frozen round's state ----

Bullet* TemporalRoundDefault::round() const { return dynamic_cast<Bullet*>(host); }

sim::StateResult TemporalRoundDefault::_tick() {
  Bullet* r = round();
  if (!r) return std::nullopt;
  // Normally f0 runs on tick 49 and f3 on tick 52; when fast, on 16 and 19.
  const std::int64_t step = current_tick - (fast ? FIRST_TICK_FAST : FIRST_TICK);
  // Its own schedule stands aside once an order or a strike has taken over the firing.
  if (r->shoot_timer > 0 || r->shoot_frame > 0) return std::nullopt;
  if (step == 0) f0();
  if (step == 1) f1();
  if (step == 2) f2();
  if (step == 3) f3();
  return std::nullopt;
}

void TemporalRoundDefault::f0() {
  if (Bullet* r = round()) r->start_invulnerability();
}

void TemporalRoundDefault::f1() {
  Bullet* r = round();
  // The shot flag also keeps the hitboxes from being scaled twice.
  if (!r || r->shot) return;
  const sim::Fighter* owner = r->get_owned_fighter();
  const sim::Fighter* target = owner ? owner->opponent() : nullptr;
  if (target) {
    const FixedVec2 a = centre_of(*r);
    const FixedVec2 b = centre_of(*target);
    r->distance = FixedMath::vec_dist(a.x, a.y, b.x, b.y);
    scale_hitboxes(*r, all_hitbox_nodes);
    if (b.x != a.x) r->set_facing(b.x < a.x ? -1 : 1);
  }
  r->shot = true;
}

void TemporalRoundDefault::f2() {
  Bullet* r = round();
  sim::Fighter* owner = r ? r->get_owned_fighter() : nullptr;
  // With no owner nothing is fired, yet f3 still removes the round.
  if (!r || !owner) return;
  // The owner's held direction decides the aim; only when it is zero does the shot go toward the
  // opponent.
  FixedVec2 dir = FixedMath::normalized_vec(owner->current_di.x, owner->current_di.y);
  if (dir.x == Fixed::zero() && dir.y == Fixed::zero()) {
    if (const sim::Fighter* target = owner->opponent()) {
      const FixedVec2 a = centre_of(*r);
      const FixedVec2 b = centre_of(*target);
      dir = FixedMath::normalized_vec(b.x - a.x, b.y - a.y);
    }
  }
  // A strike bends the aim halfway: aim (1, 0) struck along (0, -1) averages to (0.5, -0.5), then
  // is brought back to unit length.
  if (r->got_hit) {
    const Fixed half = Fixed::from_text("0.5");
    dir = FixedMath::normalized_vec((dir.x + r->dir_x) * half, (dir.y + r->dir_y) * half);
  }
  r->spawn_particle_effect(MUZZLE_FLASH_SCENE, centre_of(*r), dir);
  const engine::Vector2i at = r->get_pos();
  // Spawned through the owner, so a struck round's bullet comes from the striker, who need not be
  // a Cowboy; only a Cowboy registers it.
  if (auto* bullet =
          dynamic_cast<NewBullet*>(owner->spawn_object(BULLET_SCENE, at.x, at.y, false, {}, false))) {
    bullet->dir_x = dir.x;
    bullet->dir_y = dir.y;
    if (auto* cowboy = dynamic_cast<Cowboy*>(owner)) cowboy->_register_time_bullet();
  }
  r->play_sound("Shoot");
  r->play_sound("ShootBass");
  r->sprite_visible = false;
}

void TemporalRoundDefault::f3() {
  terminate_hitboxes();
  if (Bullet* r = round()) r->disable();
}

sim::StateResult BulletDefault::_frame_0() {
  auto* round = dynamic_cast<Bullet*>(host);
  if (!round) return std::nullopt;
  // Nothing here measures the distance, so it must be set before frame 0 for the fall-off to
  // apply.
  scale_hitboxes(*round, all_hitbox_nodes);
  const engine::Variant& spawn = data;
  if (spawn.is_dictionary()) {
    const engine::Variant x = spawn.as_dictionary().get("x");
    const engine::Variant y = spawn.as_dictionary().get("y");
    // Both coordinates must be integers; otherwise the bullet stays where it was spawned.
    if (x.is_int() && y.is_int()) round->set_pos(x.as_int(), y.as_int());
  }
  return std::nullopt;
}

sim::StateResult BulletDefault::_frame_5() {
  terminate_hitboxes();
  if (host) host->disable();
  return std::nullopt;
}

}  // namespace characters::swordandgun
