/*
 * Flies a bullet that bounces off the stage, off strikes and off the cowboy's after-image.
 * NewBullet keeps direction, speed and last striker, while NewBulletDefault moves it, places its
 * hitboxes and counts its bounces. Terrain, fighters' strikes and the after-image lead to
 * on_bounce, which starts a short freeze, weakens the hitboxes and may bend the path by the
 * owner's DI. The ricochet flag it sets makes the next moving tick skip the terrain test. The
 * bullet ends when its bounces or its speed run out, or when it meets another bullet.
 */
#include "characters/swordandgun/NewBullet.h"

#include <algorithm>

#include "characters/HurtboxCentre.h"
#include "characters/swordandgun/Cowboy.h"
#include "engine/ValueHash.h"
#include "sim/fighter/Fighter.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/HitboxData.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

// ---- NewBullet ----

void NewBullet::tick() {
  // Taken before the base tick, so it holds where the bullet was before this tick's move.
  last_pos_visual = get_pos();
  BaseProjectile::tick();
}

void NewBullet::reset_line() {
  update_data();
  last_pos_visual = get_pos();
}

// The shooter owns the bullet until a fighter strikes it; from then on the last striker does. The
// result is null when no such fighter is found.
sim::Fighter* NewBullet::get_owned_fighter() const {
  if (last_hit_by.empty()) return dynamic_cast<sim::Fighter*>(get_fighter());
  return dynamic_cast<sim::Fighter*>(obj_from_name(last_hit_by));
}

void NewBullet::hit_by(const sim::HitboxData& record) {
  auto* state = dynamic_cast<NewBulletDefault*>(current_state());
  if (record.hitbox_type == sim::HitboxType::Flip) {
    dir_x = -dir_x;
  } else {
    const FixedVec2 d = FixedMath::normalized_vec(record.dir_x, record.dir_y);
    dir_x = d.x * get_hitbox_x_dir(record);
    dir_y = d.y;
    sim::BaseObj* hitter = obj_from_name(record.host);
    if (auto* fighter = dynamic_cast<sim::Fighter*>(hitter)) {
      // The new owner must be recorded before on_bounce, which steers by that fighter's DI.
      // Knockback is added afterwards, so the ricochet modifier doesn't scale it.
      last_hit_by = fighter->obj_name;
      if (state) state->on_bounce(true, STRIKE_STEERING);
      speed = speed + record.knockback;
    } else if (auto* other = dynamic_cast<NewBullet*>(hitter)) {
      // Two ricochet bullets striking each other both vanish with one parry effect between them.
      const FixedVec2 dir = FixedMath::angle_to_vec(FixedMath::deg2rad(Fixed::from_int(randi_range(0, 361))));
      dir_x = dir.x;
      dir_y = dir.y;
      const FixedVec2 a = centre_of(*this);
      const FixedVec2 b = centre_of(*other);
      if (auto* fighter = dynamic_cast<sim::Fighter*>(get_fighter()))
        fighter->parry_effect({(a.x + b.x) / Fixed::from_int(2), (a.y + b.y) / Fixed::from_int(2)}, true);
      other->disable();
      disable();
    }
  }
  BaseProjectile::hit_by(record);
}

void NewBullet::disable() {
  // The disabled test keeps a repeated call from unregistering the same time bullet twice.
  if (is_time_bullet && !disabled) {
    if (auto* cowboy = dynamic_cast<Cowboy*>(get_fighter())) cowboy->_unregister_time_bullet();
  }
  BaseProjectile::disable();
}

void NewBullet::on_got_blocked() {
  BaseProjectile::on_got_blocked();
  bullet_made_contact.emit();
}

std::uint32_t NewBullet::state_hash() const {
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          is_time_bullet, dir_x.raw(), dir_y.raw(), speed.raw(), ricochet,
                                          no_draw_ticks, last_hit_by});
}

// ---- NewBulletDefault ----

sim::StateResult NewBulletDefault::_enter() {
  // With facing fixed at 1, the hitbox offsets set in _tick mean stage directions and aren't
  // mirrored.
  if (host) host->set_facing(1);
  return std::nullopt;
}

bool NewBulletDefault::owner_steers() const {
  NewBullet* b = bullet();
  const sim::Fighter* owner = b ? b->get_owned_fighter() : nullptr;
  return owner && owner->id == b->id;
}

sim::StateResult NewBulletDefault::_tick() {
  NewBullet* b = bullet();
  if (!b || b->disabled) return std::nullopt;
  if (bounced_off_foresight_timer > 0) --bounced_off_foresight_timer;
  const FixedVec2 step{b->dir_x * b->speed, b->dir_y * b->speed};
  // A bullet at half of SPEED carries half of KNOCKBACK.
  const Fixed knockback = KNOCKBACK * b->speed / SPEED;
  // The hitboxes in child order: the front one on the bullet, the middle one half a step behind, the
  // trail one a whole step behind (at the bullet on the state's first tick).
  for (std::size_t i = 0; i < all_hitbox_nodes.size(); ++i) {
    sim::Hitbox* hitbox = all_hitbox_nodes[i];
    hitbox->dir_x = b->dir_x;
    hitbox->dir_y = b->dir_y;
    hitbox->knockback = knockback;
    if (i == MIDDLE_HITBOX) {
      // For a step of (20, -10) the middle box sits at (-10, 5) and the trail box at (-20, 10),
      // covering the path just travelled so a fast bullet is less likely to skip a target.
      hitbox->x = (-step.x / Fixed::from_int(2)).to_int_round();
      hitbox->y = (-step.y / Fixed::from_int(2)).to_int_round();
    } else if (i == TRAIL_HITBOX) {
      hitbox->x = current_tick <= 0 ? 0 : -step.x.to_int_round();
      hitbox->y = current_tick <= 0 ? 0 : -step.y.to_int_round();
    }
  }
  if (reset_hitbox_cooldown > 0) --reset_hitbox_cooldown;
  if (bounce_lag_ticks > 0) {
    --bounce_lag_ticks;
    // A frozen bullet has no path behind it, so the boxes fold onto it; the return also skips
    // movement, drag and the after-image test.
    for (std::size_t i = FRONT_HITBOX + 1; i < all_hitbox_nodes.size(); ++i) {
      all_hitbox_nodes[i]->x = 0;
      all_hitbox_nodes[i]->y = 0;
    }
    return std::nullopt;
  }
  const engine::Vector2i before = b->get_pos();
  b->move_directly(step.x, step.y);
  // Terrain is tested with the position from before the move. The first moving tick after a bounce
  // takes the else branch instead, giving the bullet one move away from the edge before it can
  // bounce there again.
  if (!b->ricochet) {
    if (before.y >= 0) {
      b->dir_y = -b->dir_y;
      on_bounce(owner_steers());
      // Steering can turn the path back into the floor; y grows downward, so a positive dir_y is
      // replaced by a slight upward one.
      if (b->dir_y > Fixed::zero()) b->dir_y = -MIN_TERRAIN_RICOCHET_AMOUNT;
    } else if (std::abs(before.x) >= b->stage_width) {
      b->dir_x = -b->dir_x;
      if (before.x > 0 && b->dir_x > Fixed::zero()) b->dir_x = -MIN_TERRAIN_RICOCHET_AMOUNT;
      if (before.x < 0 && b->dir_x < Fixed::zero()) b->dir_x = MIN_TERRAIN_RICOCHET_AMOUNT;
      on_bounce(owner_steers());
    } else if (b->has_ceiling && before.y <= -b->ceiling_height) {
      b->set_pos(before.x, -b->ceiling_height);
      b->dir_y = -b->dir_y;
      on_bounce(owner_steers());
      if (b->dir_y < Fixed::zero()) b->dir_y = MIN_TERRAIN_RICOCHET_AMOUNT;
    }
  } else {
    b->ricochet = false;
    if (reset_hitbox_cooldown <= 0) queue_state_change("Default");
  }
  b->speed = b->speed * AIR_DRAG_MOD;
  if (bounced_off_foresight_timer <= 0) bounce_off_foresight();
  if (b->speed < MIN_SPEED) b->disable();
  if (b->no_draw_ticks > 0) --b->no_draw_ticks;
  return std::nullopt;
}

void NewBulletDefault::on_bounce(bool di_influence, Fixed lerp_amount) {
  NewBullet* b = bullet();
  // Contacts during the freeze don't count, so one impact can't spend several bounces.
  if (!b || bounce_lag_ticks > 0) return;
  if (!temporal) b->damages_own_team = true;
  // The count drops first: with 1 left, this bounce ends the bullet.
  if (--bounces_left <= 0) b->disable();
  b->ricochet = true;
  b->speed = b->speed * RICOCHET_SPEED_MOD;
  // One of the numbered ricochet sounds; the draw never names one that does not exist.
  b->play_sound("Ricochet" + std::to_string(b->rng.randi_range(1, NUM_RICOCHET_SOUNDS)));
  b->play_sound("RicochetNoise");
  bounce_scale();
  sim::Fighter* opponent = dynamic_cast<sim::Fighter*>(b->get_opponent());
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->chip_damage_modifier = CHIP_DAMAGE_MODIFIER;
    hitbox->reset_hit_objects();
  }
  // A bounced bullet can hit and be parried again.
  if (opponent) {
    const std::string prefix = b->obj_name + "_HB_";
    auto& parried = opponent->parried_hitboxes;
    parried.erase(std::remove_if(parried.begin(), parried.end(),
                                 [&](const std::string& name) { return name.rfind(prefix, 0) == 0; }),
                  parried.end());
  }
  bounce_lag_ticks += BOUNCE_HITLAG;
  reset_hitbox_cooldown = RESET_HITBOX_TICKS;
  const sim::Fighter* owner = b->get_owned_fighter();
  if (di_influence && owner && (!owner->current_di.x.is_zero() || !owner->current_di.y.is_zero())) {
    const FixedVec2 di = FixedMath::normalized_vec(owner->current_di.x, owner->current_di.y);
    // With an amount of 0.25, dir_x 1 and di.x 0 give 0.75; zero DI leaves the reflected path
    // alone.
    b->dir_x = FixedMath::lerp_string(b->dir_x, di.x, lerp_amount);
    b->dir_y = FixedMath::lerp_string(b->dir_y, di.y, lerp_amount);
  }
}

// The values are overwritten, so the scaling compounds over bounces. A negative damage_in_combo is
// left unscaled.
void NewBulletDefault::bounce_scale() {
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->damage = FixedMath::round(Fixed::from_int(hitbox->damage) * BOUNCE_DAMAGE_SCALE);
    if (hitbox->damage_in_combo >= 0)
      hitbox->damage_in_combo =
          FixedMath::round(Fixed::from_int(hitbox->damage_in_combo) * BOUNCE_DAMAGE_SCALE);
    hitbox->minimum_damage = FixedMath::round(Fixed::from_int(hitbox->minimum_damage) * BOUNCE_DAMAGE_SCALE);
    hitbox->hitstun_ticks = FixedMath::round(Fixed::from_int(hitbox->hitstun_ticks) * BOUNCE_HITSTUN_SCALE);
  }
}

// Restarts the bullet at its reset speed along the owner's DI, or along its present path when
// forced without DI. It works only while the owner's id matches the bullet's.
void NewBulletDefault::bounce_full_control(bool force) {
  NewBullet* b = bullet();
  const sim::Fighter* owner = b ? b->get_owned_fighter() : nullptr;
  if (!owner || owner->id != b->id) return;
  const bool steering = !owner->current_di.x.is_zero() || !owner->current_di.y.is_zero();
  if (!steering && !force) return;
  b->reset_speed();
  const FixedVec2 dir = steering ? sim::BaseObj::xy_to_dir(owner->current_di.x, owner->current_di.y)
                                 : FixedMath::normalized_vec(b->dir_x, b->dir_y);
  b->dir_x = dir.x;
  b->dir_y = dir.y;
  // Without this timer a bullet still near the after-image could bounce again as soon as its
  // freeze ended.
  bounced_off_foresight_timer = BOUNCED_OFF_FORESIGHT_TIMER;
  on_bounce(false);
}

void NewBulletDefault::bounce_off_foresight() {
  NewBullet* b = bullet();
  if (!b || bounce_lag_ticks > 0) return;
  auto* cowboy = dynamic_cast<Cowboy*>(b->get_fighter());
  sim::BaseObj* image = cowboy ? cowboy->after_image() : nullptr;
  if (!image) return;
  const FixedVec2 a = centre_of(*b);
  const FixedVec2 c = centre_of(*image);
  // When the owner gives no DI nothing is changed, so the test repeats on later ticks while the
  // bullet is in range.
  if (FixedMath::vec_dist(a.x, a.y, c.x, c.y) < FORESIGHT_DIST) bounce_full_control();
}

void NewBulletDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  NewBullet* b = bullet();
  if (b && dynamic_cast<sim::Fighter*>(&obj)) {
    reset_hitbox_cooldown = RESET_HITBOX_TICKS;
    for (sim::Hitbox* box : all_hitbox_nodes) {
      box->damage = FixedMath::round(Fixed::from_int(box->damage) * DAMAGE_MODIFIER_PER_HIT);
      if (box->damage_in_combo >= 0)
        box->damage_in_combo =
            FixedMath::round(Fixed::from_int(box->damage_in_combo) * DAMAGE_MODIFIER_PER_HIT);
      // Integer halving takes 15 to 7, with MIN_HITSTUN_AFTER_HIT as the lower limit.
      box->hitstun_ticks = std::max<std::int64_t>(box->hitstun_ticks / 2, MIN_HITSTUN_AFTER_HIT);
    }
    // The signal reports contact with the opponent, not a hit on the bullet's own side.
    if (&obj == b->get_opponent()) b->bullet_made_contact.emit();
  }
  ObjectState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::swordandgun
