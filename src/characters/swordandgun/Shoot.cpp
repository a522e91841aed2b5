/*
 * Resolves a revolver shot by comparing angles instead of flying a bullet: the aim is measured
 * against the line between the two centres, and on a hit the round is spawned at the opponent. The
 * first frame takes shot count and aim from the data, the third fires, and the tick step watches
 * the round for a parry and re-enters the state for the next shot. Count and aim live on the
 * cowboy, so they can carry over between shots. The temporal variant fires nothing on the third
 * frame and places its round on the fourth.
 */
#include "characters/swordandgun/Shoot.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "characters/HurtboxCentre.h"
#include "characters/swordandgun/Bullet.h"
#include "characters/swordandgun/Cowboy.h"
#include "characters/swordandgun/TemporalPath.h"
#include "sim/fixed/FixedMath.h"

namespace characters::swordandgun {

using engine::Dictionary;
using engine::Variant;
using sim::FixedMath;
using sim::FixedVec2;

namespace {

std::int64_t clamp_percent(const Variant& v, std::int64_t fallback) {
  return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -100, 100) : fallback;
}

// Mirrors x so that straight ahead is angle 0 whichever way the cowboy faces: with facing -1, the
// vector (-50, 0) gives atan2(0, 50) = 0.
Fixed facing_angle(Fixed x, Fixed y, std::int64_t facing) {
  return FixedMath::atan2(y, x * Fixed::from_int(facing));
}

}  // namespace

Cowboy* Shoot::cowboy() const { return dynamic_cast<Cowboy*>(fighter()); }

// Only the direction of `to_target` matters, not its length. A difference of exactly AUTO_AIM_DIST
// is a miss.
bool Shoot::is_accurate(FixedVec2 to_target, Fixed shot_angle, std::int64_t facing) {
  const Fixed target_angle = facing_angle(to_target.x, to_target.y, facing);
  return FixedMath::abs(FixedMath::angle_dist(target_angle, shot_angle)) < AUTO_AIM_DIST;
}

Fixed Shoot::get_bullet_distance() const {
  Cowboy* c = cowboy();
  const sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!other) return Fixed::zero();
  const FixedVec2 a = centre_of(*c);
  const FixedVec2 b = centre_of(*other);
  return FixedMath::vec_dist(a.x, a.y, b.x, b.y);
}

sim::StateResult Shoot::_frame_0_shared() {
  // The flag raised by _tick is good for one entry: it is lowered here, so a later fresh super
  // goes through the base step again.
  if (chaining) {
    chaining = false;
    return std::nullopt;
  }
  return SuperMove::_frame_0_shared();
}

sim::StateResult Shoot::_frame_0() {
  parried = false;
  bullet_name.clear();
  Cowboy* c = cowboy();
  if (!c) return std::nullopt;
  if (temporal) {
    fast = data.is_bool() && data.as_bool();
    return std::nullopt;
  }
  // Without a dictionary, the aim already stored on the cowboy stays in force.
  if (data.is_dictionary()) {
    const Dictionary& d = data.as_dictionary();
    if (const Variant* shots = d.find("Shots"); shots && shots->is_dictionary()) {
      const Variant count = shots->as_dictionary().get("count");
      // Never more shots than bullets, whatever the record says.
      if (count.is_int()) c->consecutive_shots = std::clamp<std::int64_t>(count.as_int(), 0, c->bullets_left);
    }
    // The quick shots give their aim alone; the super gives it beside the shot count.
    const Variant* aim = d.has("x") ? &data.plain() : d.find("Direction");
    if (aim && aim->is_dictionary()) {
      c->shot_dir_x = clamp_percent(aim->as_dictionary().get("x"), c->shot_dir_x);
      c->shot_dir_y = clamp_percent(aim->as_dictionary().get("y"), c->shot_dir_y);
    }
  }
  if (dodge) c->consecutive_shots = 1;
  // A quick shot is one shot with the ordinary IASA tick.
  if (super_level <= 0) c->consecutive_shots = 0;
  iasa_at = IASA;
  // A count of 3 that the data does not set again drops to 2, 1 and 0 over three shots, and the
  // one that leaves 0 has no successor. That last shot gets the IASA of -1 as well.
  if (c->consecutive_shots > 0) {
    iasa_at = -1;
    --c->consecutive_shots;
  }
  return std::nullopt;
}

sim::StateResult Shoot::_frame_3() {
  Cowboy* c = cowboy();
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!c || !other || temporal) return std::nullopt;
  c->play_sound("Shoot");
  c->play_sound("ShootBass");
  const std::int64_t facing = c->get_facing_int();
  const FixedVec2 mine = centre_of(*c);
  const FixedVec2 theirs = centre_of(*other);
  const FixedVec2 local{theirs.x - mine.x, theirs.y - mine.y};
  dir = FixedMath::normalized_vec(local.x, local.y);
  angle = facing_angle(dir.x, dir.y, facing);
  Fixed shot_angle;
  const sim::StateInterface* before = c->previous_state();
  // In a combo the raw offset replaces the chosen aim, unclamped, and the shot angle becomes the
  // true angle, so the accuracy test below compares equal angles. The stored aim is overwritten
  // too because the muzzle flash and a rival's clash test read it.
  if (before && before->get_name() == "Shoot" && c->combo_count > 0) {
    c->shot_dir_x = local.x.to_int_round();
    c->shot_dir_y = local.y.to_int_round();
    shot_angle = angle;
  } else {
    shot_angle = facing_angle(Fixed::from_int(c->shot_dir_x), Fixed::from_int(c->shot_dir_y), facing);
  }
  const FixedVec2 kick{dir.x * KICKBACK_FORCE, c->is_grounded() ? Fixed::zero() : dir.y * KICKBACK_FORCE};
  c->apply_force(kick.x, kick.y);
  // The bullet is spent before the outcome is known, so a miss or a clash costs one as well.
  c->use_bullet();
  c->screen_bump(dir, Fixed::from_int(screenshake_amount), Fixed::from_text("0.25"));
  const FixedVec2 vel = other->get_vel();
  // Leads the target by its current velocity: a centre at x = 200 with a velocity of 6 puts the
  // round at 206.
  bullet_location = {(theirs.x + vel.x).to_int_round(), (theirs.y + vel.y).to_int_round()};
  const bool hit = is_accurate(dir, shot_angle, facing);
  bool clash = false;
  if (auto* rival = dynamic_cast<Cowboy*>(other); rival && rival->is_in_group("Cowboy")) {
    const auto* theirs_shot = dynamic_cast<const Shoot*>(rival->current_state());
    if (theirs_shot && rival->current_state_name() == "Shoot" && !theirs_shot->temporal &&
        theirs_shot->start_tick == start_tick) {
      const Fixed rival_angle =
          facing_angle(Fixed::from_int(rival->shot_dir_x), Fixed::from_int(rival->shot_dir_y), facing);
      // The rival's true line of fire is the reverse of `dir`. Both angles use this cowboy's
      // facing, since mirroring both leaves the size of their difference unchanged.
      clash = hit && is_accurate({-dir.x, -dir.y}, rival_angle, facing);
    }
  }
  if (clash) {
    // Both cowboys can reach this branch for the same clash; drawing from id 1 alone keeps the
    // effect from appearing twice.
    if (c->id == 1) {
      c->parry_effect({(mine.x + theirs.x) / Fixed::from_int(2),
                       (mine.y + theirs.y) / Fixed::from_int(2) + Fixed::from_int(CLASH_EFFECT_HEIGHT)},
                      true);
    }
  } else if (hit) {
    const Dictionary at{{"x", bullet_location.x}, {"y", bullet_location.y}};
    if (auto* round = dynamic_cast<Bullet*>(
            c->spawn_object(BULLET_SCENE, bullet_location.x, bullet_location.y, false, at))) {
      round->set_facing(FixedMath::sign(theirs.x - mine.x) < 0 ? -1 : 1);
      round->distance = get_bullet_distance();
      bullet_name = round->obj_name;
    }
  }
  const FixedVec2 barrel = c->get_barrel_location(shot_angle);
  c->spawn_particle_effect_relative(
      MUZZLE_FLASH_SCENE, barrel,
      FixedMath::normalized_vec(Fixed::from_int(c->shot_dir_x), Fixed::from_int(c->shot_dir_y)));
  if (dodge) c->start_invulnerability();
  return std::nullopt;
}

// Aims straight at the opponent, whatever aim is stored.
sim::StateResult Shoot::_frame_4() {
  Cowboy* c = cowboy();
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!c || !other || !temporal) return std::nullopt;
  const std::int64_t facing = c->get_facing_int();
  const FixedVec2 mine = centre_of(*c);
  const FixedVec2 theirs = centre_of(*other);
  dir = FixedMath::normalized_vec(theirs.x - mine.x, theirs.y - mine.y);
  angle = facing_angle(dir.x, dir.y, facing);
  const FixedVec2 barrel = c->get_barrel_location(angle);
  const FixedVec2 kick{dir.x * KICKBACK_FORCE, c->is_grounded() ? Fixed::zero() : dir.y * KICKBACK_FORCE};
  c->apply_force(kick.x, kick.y);
  c->screen_bump(dir, Fixed::from_int(screenshake_amount), Fixed::from_text("0.25"));
  const engine::Vector2i pos = c->get_pos();
  bullet_location = {(Fixed::from_int(pos.x) + barrel.x * Fixed::from_int(facing)).to_int_round(),
                     (Fixed::from_int(pos.y) + barrel.y).to_int_round()};
  const std::int64_t toward = FixedMath::sign(theirs.x - mine.x) < 0 ? -1 : 1;
  if constexpr (USE_PATH_TEMPORAL) {
    if (auto* path = dynamic_cast<TemporalPath*>(
            c->spawn_object(TEMPORAL_PATH_SCENE, bullet_location.x, bullet_location.y, false, {}, false))) {
      path->dir_x = dir.x;
      path->dir_y = dir.y;
      path->fast = fast;
      c->temporal_round = path->obj_name;
    }
  } else {
    const char* scene = fast ? FAST_TEMPORAL_ROUND_SCENE : TEMPORAL_ROUND_SCENE;
    if (sim::BaseObj* round =
            c->spawn_object(scene, bullet_location.x, bullet_location.y, false, {}, false)) {
      round->set_facing(toward);
      // Kept by name so that a quick shot can look the round up later and order it to fire.
      c->temporal_round = round->obj_name;
    }
  }
  return std::nullopt;
}

sim::StateResult Shoot::_tick() {
  Cowboy* c = cowboy();
  if (!c) return std::nullopt;
  // The parry is latched in a flag, so it still counts on later ticks if the round can no longer
  // be found.
  if (!bullet_name.empty()) {
    if (auto* round = dynamic_cast<sim::BaseProjectile*>(c->obj_from_name(bullet_name));
        round && round->got_parried)
      parried = true;
  }
  if (dodge && current_tick == 5) queue_state_change("TechRoll", Dictionary{{"x", c->get_facing_int()}});
  // Landing is tested before chaining, so an aerial shot that has touched down does not go on to
  // the next one.
  if (air_type == AirType::Aerial && c->is_grounded() && current_tick > 2) return std::string("Landing");
  if (!temporal && get_name() == "Shoot" && current_tick == 7 && c->consecutive_shots > 0 &&
      c->bullets_left > 0) {
    chaining = true;
    return std::string("Shoot");
  }
  // Reached only when neither landing nor chaining has returned; a chained shot starts with the
  // parry cleared by _frame_0.
  if (parried && !dodge) queue_state_change("SlowHolster");
  return std::nullopt;
}

bool Shoot::is_usable() const {
  const Cowboy* c = cowboy();
  if (!c || !SuperMove::is_usable() || !c->has_gun) return false;
  // The temporal variant needs the gun but no bullets.
  return temporal || c->bullets_left > 0;
}

std::optional<std::pair<std::int64_t, std::int64_t>> Shoot::data_option_range(const std::string& name) const {
  const Cowboy* c = cowboy();
  if (name != "Shots" || !c) return std::nullopt;
  const std::vector<sim::MoveOption>& widgets = data_options.widgets();
  const auto shots =
      std::find_if(widgets.begin(), widgets.end(), [&](const sim::MoveOption& o) { return o.name == name; });
  if (shots == widgets.end()) return std::nullopt;
  // With min 1 and max 6, four bullets offer 1 to 4, and an empty gun still gives 1 to 1.
  return std::pair<std::int64_t, std::int64_t>{shots->min,
                                               std::clamp(c->bullets_left, shots->min, shots->max)};
}

}  // namespace characters::swordandgun
