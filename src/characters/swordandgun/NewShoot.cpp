/*
 * Carries the quick shot from its aim to the fired bullet. Entering fills in an aim where the data
 * holds none, the first frame sets the start-up hold and rewrites the cancel lists, the third
 * fires, and the fifth queues the roll of the dodging variant. The tick step holds the tick
 * counter back while any lag is left. Data is read through helpers with a default, so a missing or
 * mistyped key does not stop the shot.
 */
#include "characters/swordandgun/NewShoot.h"

#include <algorithm>
#include <vector>

#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/NewBullet.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::swordandgun {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

// The clamp covers integers alone: 250 comes back as 100, while a missing key or a value of
// another type returns the fallback as it was passed.
std::int64_t percent(const Variant& data, const char* key, std::int64_t fallback) {
  if (!data.is_dictionary()) return fallback;
  const Variant v = data.as_dictionary().get(key);
  return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -100, 100) : fallback;
}

bool flag(const Variant& data, const char* key, bool fallback) {
  if (!data.is_dictionary()) return fallback;
  const Variant v = data.as_dictionary().get(key);
  return v.is_bool() ? v.as_bool() : fallback;
}

// What follows a quick shot: with the gun kept out, more gunplay, supers and teleports but no
// ordinary move; holstered, every ordinary move but the revolver super.
const std::vector<std::string> REBUILT_INTO = {"Gun",         "Grounded",      "Aerial",   "SlowHolster",
                                               "AerialSuper", "GroundedSuper", "Guntrick", "Shoot",
                                               "ShootDodge",  "Teleport"};
const std::vector<std::string> REBUILT_EXCEPTIONS = {"Kestro", "FastTeleport", "SpotDodge", "Shoot"};
const std::vector<std::string> DRAWN_INTO = {"Gun",      "SlowHolster", "AerialSuper", "GroundedSuper",
                                             "Guntrick", "Shoot",       "ShootDodge",  "Teleport"};
const std::vector<std::string> DRAWN_EXCEPTIONS = {"Kestro", "FastTeleport", "SpotDodge"};
const std::vector<std::string> HOLSTERED_INTO = {"Grounded", "Aerial"};
const std::vector<std::string> HOLSTERED_EXCEPTIONS = {"Shoot"};

// Strips every name either variant may add before the chosen ones go in, so switching between
// holstered and drawn leaves no stale entry and repeated shots pile up no duplicates. Other names
// stay. A name newly put in a DRAWN or HOLSTERED list must go in the matching REBUILT list too.
void rebuild(std::vector<std::string>& list, const std::vector<std::string>& removed,
             const std::vector<std::string>& added) {
  std::erase_if(list, [&](const std::string& s) {
    return std::find(removed.begin(), removed.end(), s) != removed.end();
  });
  list.insert(list.end(), added.begin(), added.end());
}

}  // namespace

sim::StateResult NewShoot::_enter() {
  // A draw that falls into the quick shot fires straight ahead and holsters.
  if (Cowboy* c = dynamic_cast<Cowboy*>(fighter()); c && !data.is_dictionary())
    data = Dictionary{{"x", 100 * c->get_facing_int()}, {"y", std::int64_t{0}}, {"holster", true}};
  return std::nullopt;
}

sim::StateResult NewShoot::_frame_0() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  const sim::StateInterface* before = c ? c->previous_state() : nullptr;
  // Any predecessor but Shoot2, or none at all, also clears a lag left over from an earlier use.
  startup_lag = before && before->get_name() == "Shoot2" ? REPEAT_STARTUP_LAG : 0;
  const bool holstered = flag(data, "holster", true);
  rebuild(interrupt_into.edit(), REBUILT_INTO, holstered ? HOLSTERED_INTO : DRAWN_INTO);
  rebuild(interrupt_exceptions.edit(), REBUILT_EXCEPTIONS, holstered ? HOLSTERED_EXCEPTIONS : DRAWN_EXCEPTIONS);
  return std::nullopt;
}

sim::StateResult NewShoot::_frame_3() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  c->play_sound("Shoot");
  c->play_sound("ShootBass");
  const engine::Vector2i aimed = aim();
  const std::int64_t x = aimed.x;
  const std::int64_t y = aimed.y;
  const FixedVec2 dir = xy_to_dir(Fixed::from_int(x), Fixed::from_int(y));
  // Multiplying x by the facing makes the angle relative to the cowboy: facing left (-1) with x =
  // -100 and y = 0 gives atan2(0, 100) = 0, just as a level shot to the right does when facing
  // right.
  const Fixed angle = FixedMath::atan2(Fixed::from_int(y), Fixed::from_int(x * c->get_facing_int()));
  const FixedVec2 barrel =
      c->get_barrel_location(angle, projectile ? Fixed::one() : POINT_BLANK_HITBOX_DISTANCE_MODIFIER);
  const bool behind = FixedMath::sign(Fixed::from_int(x)) != c->get_facing_int();
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->x = barrel.x.to_int_round();
    hitbox->y = barrel.y.to_int_round();
    hitbox->dir_x = behind ? -Fixed::one() : Fixed::one();
  }
  // The hitboxes and the flash take the barrel offset relative to the facing, but the bullet needs
  // world coordinates: facing left, an offset of 20 becomes -20, and from position 300 the bullet
  // starts at 280.
  const FixedVec2 world_barrel{barrel.x * Fixed::from_int(c->get_facing_int()), barrel.y};
  c->spawn_particle_effect_relative(MUZZLE_FLASH_SCENE, barrel, FixedMath::normalized_vec(dir.x, dir.y));
  c->screen_bump(dir, Fixed::from_int(SCREENSHAKE_AMOUNT), Fixed::from_text("0.25"));
  c->use_bullet();
  if (dodge) c->start_invulnerability();
  if (projectile) {
    const engine::Vector2i pos = c->get_pos();
    // World coordinates: not placed again about the cowboy.
    auto* shot =
        dynamic_cast<NewBullet*>(c->spawn_object(BULLET_SCENE, pos.x + world_barrel.x.to_int_round(),
                                                 pos.y + world_barrel.y.to_int_round(), false, {}, false));
    if (shot) {
      shot->dir_x = dir.x;
      shot->dir_y = dir.y;
    }
  }
  if (flag(data, "ActivateTemporal", false)) {
    if (auto* round = dynamic_cast<Bullet*>(c->live_object(c->temporal_round))) round->shoot();
  }
  return std::nullopt;
}

sim::StateResult NewShoot::_frame_5() {
  if (Cowboy* c = dynamic_cast<Cowboy*>(fighter()); c && dodge)
    queue_state_change("TechRoll", Dictionary{{"x", c->get_facing_int()}});
  return std::nullopt;
}

sim::StateResult NewShoot::_tick() {
  // With a lag of 3, three ticks in a row set the counter back to 1, so the firing frame has to
  // wait until the lag has run down to 0.
  if (startup_lag > 0) {
    --startup_lag;
    current_tick = 1;
  }
  return std::nullopt;
}

engine::Vector2i NewShoot::aim() const {
  // Each key falls back on its own: data with only y = 50, on a cowboy facing right, aims at (100,
  // 50).
  const sim::Fighter* f = fighter();
  return {percent(data, "x", 100 * (f ? f->get_facing_int() : 1)), percent(data, "y", 0)};
}

bool NewShoot::data_option_shown(const std::string& name) const {
  // The dodging shot always holsters; the order to fire needs a round to fire.
  if (name == "holster") return !dodge;
  if (name == "ActivateTemporal") {
    const Cowboy* c = dynamic_cast<const Cowboy*>(fighter());
    return c && c->live_object(c->temporal_round);
  }
  return true;
}

bool NewShoot::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && CharacterState::is_usable() && c->bullets_left > 0 && c->has_gun;
}

}  // namespace characters::swordandgun
