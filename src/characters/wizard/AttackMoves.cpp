/*
 * Gives each wizard attack its behaviour through tick, frame and hit handlers. The two wind moves
 * share a pattern: place a named box on the wizard, gather the objects it overlaps, then move each
 * one, with strength falling off over distance. The other moves turn the recorded input into a
 * reach or direction and apply it to a hitbox or a spawned object. Limits that outlast a move,
 * such as geyser charges, gusts in a combo and the vile clutch permission, are kept on the wizard.
 */
#include "characters/wizard/AttackMoves.h"

#include <algorithm>
#include <cstdlib>

#include "characters/wizard/Wizard.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/object/CollisionBox.h"
#include "sim/object/MatchContext.h"
#include "sim/states/MoveData.h"
#include "sim/projectile/BaseProjectile.h"

namespace characters::wizard {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

template <typename T>
T* find_box(const engine::Node& parent, std::string_view name) {
  // A child of another type gives null just as a missing one does, so callers test the result
  // once.
  return dynamic_cast<T*>(parent.find_child(name, false));
}

sim::Hitbox* throw_box(const sim::ObjectState& state) {
  for (sim::Hitbox* hitbox : state.all_hitbox_nodes)
    if (dynamic_cast<sim::ThrowBox*>(hitbox)) return hitbox;
  return nullptr;
}

FixedVec2 pos_of(const sim::BaseObj& obj) {
  const engine::Vector2i p = obj.get_pos();
  return {Fixed::from_int(p.x), Fixed::from_int(p.y)};
}

// The objects a wind box reaches: every object but the wizard with a current state that is not
// "Burst", whose hurtbox overlaps the box; spent or unmovable projectiles are left out.
std::vector<sim::BaseObj*> wind_targets(Wizard& w, const sim::CollisionBox& box, bool airborne_only) {
  // The list is complete before any target is moved, so moving one object cannot change whether
  // the next is reached.
  std::vector<sim::BaseObj*> found;
  if (!w.match()) return found;
  for (sim::BaseObj* obj : w.match()->objects()) {
    if (!obj || obj == &w || !obj->current_state() || obj->current_state_name() == "Burst") continue;
    if (airborne_only && obj->is_grounded()) continue;
    if (const auto* projectile = dynamic_cast<const sim::BaseProjectile*>(obj);
        projectile && (projectile->disabled || !projectile->movable))
      continue;
    if (!obj->hurtbox || !box.overlaps(*obj->hurtbox)) continue;
    found.push_back(obj);
  }
  return found;
}

}  // namespace

// ---- Geyser ----

std::int64_t Geyser::clamp_count(const engine::Variant& data, std::int64_t charges_held) {
  // The lower bound of 1 keeps the range valid for std::clamp when no charge is held.
  const std::int64_t most = std::clamp<std::int64_t>(charges_held, 1, MAX_DISTS.size());
  const engine::Variant charge = data_part(data, "Charge");
  engine::Variant count = charge.is_dictionary() ? charge.as_dictionary().get("count") : engine::Variant();
  // A record with no count, or one that is not an integer, fires a single charge.
  if (!count.is_int()) return 1;
  return std::clamp<std::int64_t>(count.as_int(), 1, most);
}

std::int64_t Geyser::charge_option_max(const Wizard& wizard) {
  return std::clamp<std::int64_t>(wizard.geyser_charge, 1, MAX_DISTS.size());
}

bool Geyser::charge_option_shown(const Wizard& wizard) { return wizard.geyser_charge >= 2; }

std::optional<std::pair<std::int64_t, std::int64_t>> Geyser::data_option_range(
    const std::string& name) const {
  const Wizard* w = wizard();
  if (name != "Charge" || !w) return std::nullopt;
  return std::pair<std::int64_t, std::int64_t>{1, charge_option_max(*w)};
}

bool Geyser::data_option_shown(const std::string& name) const {
  const Wizard* w = wizard();
  return name != "Charge" || !w || charge_option_shown(*w);
}

sim::StateResult Geyser::_enter() {
  const Wizard* w = wizard();
  // Clamping on entry keeps level() a valid index into the tables used by the later frames. With 2
  // charges held, a recorded 3 becomes 2.
  charges = clamp_count(data, w ? w->geyser_charge : 1);
  hit = false;
  return std::nullopt;
}

sim::StateResult Geyser::_frame_0() {
  startup_lag = STARTUP_LAG;
  const std::size_t lvl = static_cast<std::size_t>(level());
  const FixedVec2 dir = move_dir(data_part(data, "Direction"), 0, -100);
  const std::int64_t facing = host ? host->get_facing_int() : 1;
  for (std::size_t i = 0; i < MAX_DISTS.size(); ++i) {
    auto* hitbox = dynamic_cast<sim::SweptHitbox*>(hitbox_at(*this, i));
    if (!hitbox) continue;
    // There is one hitbox for each charge level; the others are switched off explicitly because an
    // earlier use may have left one on.
    hitbox->activated = i == lvl;
    if (i != lvl) continue;
    hitbox->damage = DAMAGE[lvl];
    hitbox->minimum_damage = MINDAMAGE[lvl];
    hitbox->start_tick = TIMING[lvl];
    hitbox->plus_frames = PLUS[lvl];
    // Input is in hundredths, so 50 reaches half the level's distance. Multiplying x by facing
    // makes it relative to the wizard: -50 while facing left gives a positive half reach.
    hitbox->to_x = (dir.x / Fixed::from_int(100) * MAX_DISTS[lvl]).to_int_round() * facing;
    hitbox->to_y = (dir.y / Fixed::from_int(100) * MAX_DISTS[lvl]).to_int_round();
  }
  return std::nullopt;
}

bool Geyser::is_usable() const {
  const Wizard* w = wizard();
  return w && w->geyser_charge > 0 && WizardState::is_usable();
}

sim::StateResult Geyser::_tick() {
  const Wizard* w = wizard();
  const std::int64_t nth_tick = current_real_tick + 1;
  // Touching the ground during ticks 6 to 10 does not cut the move short; before or after that it
  // goes to Landing.
  if (w && started_in_air && w->is_grounded() && (nth_tick < 6 || nth_tick > 10))
    return std::string("Landing");
  // A full three-charge jet skips a tick here.
  if (charges == 3 && current_tick == 1) current_tick = 2;
  if (startup_lag > 0) {
    // The counter is held at 0 while the lag runs down, which delays every later frame by that
    // many ticks.
    current_tick = 0;
    --startup_lag;
  }
  return std::nullopt;
}

sim::StateResult Geyser::_frame_7() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  const FixedVec2 dir = move_dir(data_part(data, "Direction"), 0, -100);
  const FixedVec2 unit = FixedMath::normalized_vec(dir.x, dir.y);
  w->spawn_particle_effect(std::string(PARTICLES[static_cast<std::size_t>(level())]),
                           FixedVec2{pos_of(*w).x + particle_position.x, pos_of(*w).y + particle_position.y},
                           unit);
  return std::nullopt;
}

sim::StateResult Geyser::_frame_9() {
  Wizard* w = wizard();
  // Charges are paid on frame 9 and not on entry, so a move that ends earlier costs none.
  if (w && !w->infinite_resources) w->geyser_charge = std::max<std::int64_t>(w->geyser_charge - charges, 0);
  return std::nullopt;
}

void Geyser::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  if (obj.is_in_group("Fighter")) hit = true;
  WizardState::_on_hit_something(obj, hitbox);
}

// ---- CatchWind ----

sim::StateResult CatchWind::_tick() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  // The sound is stopped every tick and started again only while the grab is live, so it ends with
  // the grab window.
  w->stop_sound("Wind");
  auto* grab = throw_box(*this);
  if (!grab || !grab->active || !grab->enabled) return std::nullopt;
  // Initiative selects a different box, and with it a different reach.
  auto* box = find_box<sim::CollisionBox>(*this, w->initiative ? "WindBox2" : "WindBox");
  if (!box) return std::nullopt;
  w->play_sound("Wind");
  box->facing = w->get_facing_int();
  const engine::Vector2i here = w->get_pos();
  // The box needs this tick's facing and position before the overlap test reads it.
  box->update_position(here.x, here.y);
  for (sim::BaseObj* obj : wind_targets(*w, *box, true)) pull_object(*obj);
  return std::nullopt;
}

void CatchWind::pull_object(sim::BaseObj& obj) {
  const auto* grab = throw_box(*this);
  if (!grab) return;
  const engine::Vector2i point = grab->get_absolute_position();
  const FixedVec2 pos = pos_of(obj);
  // The vector runs from the grab point out to the object, so a negative speed or force is what
  // draws it in.
  const Fixed dx = pos.x - Fixed::from_int(point.x);
  const Fixed dy = pos.y - Fixed::from_int(point.y);
  const Fixed length = FixedMath::vec_len(dx, dy);
  const bool fighter = obj.is_in_group("Fighter");
  if (fighter) {
    const FixedVec2 force = FixedMath::normalized_vec_times(dx, dy, PULL_FORCE);
    obj.apply_force(force.x, force.y);
  }
  const Fixed ratio = std::min(length / MAX_EXTRA_PULL_DIST, Fixed::one());
  // Fighters move by a fixed step on top of the force above. Other objects get an extra that
  // shrinks with distance: half of MAX_EXTRA_PULL at half of MAX_EXTRA_PULL_DIST, none from the
  // full distance on.
  const Fixed step = fighter ? FIGHTER_PULL_SPEED : PULL_SPEED + (Fixed::one() - ratio) * MAX_EXTRA_PULL;
  const FixedVec2 move = FixedMath::normalized_vec_times(dx, dy, step);
  obj.move_directly(move.x, move.y);
}

// Leaving the state ends the sound and the hold on the opponent, whichever tick it happens on.
void CatchWind::_exit() {
  if (Wizard* w = wizard()) {
    w->stop_sound("Wind");
    w->release_opponent();
  }
}

// ---- Sandstorm ----

sim::StateResult Sandstorm::_tick() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  w->stop_sound("Gust");
  // The gust blows on ticks 2 to 14; the sound was already stopped above, so it falls silent
  // outside them.
  if (current_tick <= 1 || current_tick >= 15) return std::nullopt;
  const FixedVec2 input = move_dir(data, 100, 0);
  const FixedVec2 dir{input.x / Fixed::from_int(100), input.y / Fixed::from_int(100)};
  w->play_sound("Gust");
  if (auto* box = find_box<sim::CollisionBox>(*this, "WindBox")) {
    box->facing = w->get_facing_int();
    const engine::Vector2i here = w->get_pos();
    box->update_position(here.x, here.y);
    for (sim::BaseObj* obj : wind_targets(*w, *box, false)) push_object(*obj, dir);
  }
  const bool vertical = !w->is_grounded() || w->hovering;
  // The wizard recoils against the gust, but vertically only when airborne or hovering.
  w->apply_force(-dir.x * PUSHBACK_SPEED_X, vertical ? -dir.y * PUSHBACK_SPEED_Y : Fixed::zero());
  return std::nullopt;
}

void Sandstorm::push_object(sim::BaseObj& obj, FixedVec2 dir) {
  const Wizard* w = wizard();
  if (!w) return;
  // Only horizontal distance counts, so a target straight above is treated as being at zero
  // distance.
  const Fixed d = Fixed::from_int(std::llabs(obj.get_pos().x - w->get_pos().x));
  const Fixed ratio = std::min(d / MAX_EXTRA_PUSH_DIST, Fixed::one());
  if (obj.is_in_group("Fighter")) {
    if (obj.hitlag_ticks != 0) return;
    // A grounded fighter is pushed only sideways, and normalising then gives the sideways part the
    // full strength of a slanted gust.
    const Fixed dy = obj.is_grounded() ? Fixed::zero() : dir.y;
    // With no earlier gust the power is 0 and the factor 1; after two it is COMBO_REDUCTION
    // squared. The force also fades to zero at MAX_EXTRA_PUSH_DIST.
    const Fixed reduction = FixedMath::powu(COMBO_REDUCTION, w->gusts_in_combo);
    const FixedVec2 force =
        FixedMath::normalized_vec_times(dir.x, dy, FIGHTER_PUSH_SPEED * (Fixed::one() - ratio) * reduction);
    obj.apply_force(force.x, force.y);
    return;
  }
  // The step is capped at the distance itself, so an object level with the wizard's x does not
  // move.
  const Fixed step = std::min(PUSH_SPEED + (Fixed::one() - ratio) * MAX_EXTRA_PUSH, d);
  const FixedVec2 move = FixedMath::normalized_vec_times(dir.x, dir.y, step);
  obj.move_directly(move.x, move.y);
}

void Sandstorm::_exit() {
  if (Wizard* w = wizard()) {
    w->stop_sound("Gust");
    // Counted on exit, so a gust is not weakened by itself; it counts whether or not it reached
    // anyone.
    ++w->gusts_in_combo;
  }
}

// ---- ManaStrike ----

std::int64_t ManaStrike::strike_distance(const engine::Variant& data) {
  // The move's slider sends {"x": input} alone.
  const std::int64_t input =
      std::clamp<std::int64_t>(sim::move_data::get_int(data, "x").value_or(0), -100, 100);
  // Maps -100..100 onto 0..1. A missing input reads as 0, giving 0.5 and a strike 75 px ahead.
  const Fixed t = (Fixed::from_int(input) / Fixed::from_int(100) + Fixed::one()) / Fixed::from_int(2);
  return (t * (MAX_DISTANCE - MIN_DISTANCE) + MIN_DISTANCE).to_int_round();
}

sim::StateResult ManaStrike::_tick() {
  Wizard* w = wizard();
  if (!w || current_tick != STRIKE_TICK) return std::nullopt;
  w->update_data();
  hitbox_x = strike_distance(data) * w->get_facing_int();
  if (auto* hitbox = hitbox_at(*this, 0)) {
    // hitbox_x keeps the side in world terms, while the hitbox takes the plain distance: 75 to the
    // left is stored as -75 and 75.
    hitbox->x = hitbox_x < 0 ? -hitbox_x : hitbox_x;
    if (!particle_scene.empty())
      w->spawn_particle_effect_relative(particle_scene,
                                        FixedVec2{Fixed::from_int(hitbox->x), Fixed::from_int(hitbox->y)});
  }
  return std::nullopt;
}

// ---- ConfusingTouch ----

sim::StateResult ConfusingTouch::_frame_0() {
  // Each use starts in the held, no-early-exit setting; a hit below lifts both, so a miss keeps
  // them to the end.
  iasa_at = -1;
  next_state_on_hold = true;
  next_state_on_hold_on_opponent_turn = true;
  return std::nullopt;
}

void ConfusingTouch::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  WizardState::_on_hit_something(obj, hitbox);
  if (host) obj.apply_force(PUSH_FORCE * Fixed::from_int(host->get_facing_int()), Fixed::zero());
  next_state_on_hold = false;
  next_state_on_hold_on_opponent_turn = false;
  iasa_at = HIT_IASA;
}

// ---- ConjureWeapon ----

sim::StateResult ConjureWeapon::_frame_0() {
  got_hit = false;
  // on_got_hit changes this value on the hitbox itself, so it has to be restored for each use.
  if (auto* hitbox = hitbox_at(*this, 0)) hitbox->hitstun_ticks = HITSTUN;
  return std::nullopt;
}

sim::StateResult ConjureWeapon::_frame_3() {
  if (host) host->start_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult ConjureWeapon::_frame_6() {
  // A hit taken before frame 6 forfeits the armour for this use.
  if (Wizard* w = wizard(); w && !got_hit) w->has_hyper_armor = true;
  return std::nullopt;
}

sim::StateResult ConjureWeapon::_frame_14() {
  if (Wizard* w = wizard()) {
    w->has_hyper_armor = false;
    w->end_projectile_invulnerability();
  }
  return std::nullopt;
}

void ConjureWeapon::on_got_hit() {
  // Being struck switches the coming hit to its other hitstun and cancels a feint on both the
  // state and the wizard.
  if (auto* hitbox = hitbox_at(*this, 0)) hitbox->hitstun_ticks = HITSTUN_AFTER_HIT;
  got_hit = true;
  feinting = false;
  if (Wizard* w = wizard()) w->feinting = false;
}

// ---- Combust ----

sim::StateResult Combust::_frame_8() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  if (const auto* hitbox = hitbox_at(*this, 0); hitbox && !particle_scene.empty())
    w->spawn_particle_effect_relative(particle_scene,
                                      FixedVec2{Fixed::from_int(hitbox->x), Fixed::from_int(hitbox->y)});
  w->apply_force_relative(KICKBACK_X, KICKBACK_Y);
  return std::nullopt;
}

// ---- MagicMissile ----

sim::StateResult MagicMissile::_frame_7() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  const FixedVec2 input = move_dir(data, 100, 0);
  const FixedVec2 dir{input.x / Fixed::from_int(100), input.y / Fixed::from_int(100)};
  // The direction travels as text, so the components are passed as fixed-point decimals and not as
  // floats.
  const engine::Dictionary spawn{
      {"dir", engine::Dictionary{{"x", dir.x.to_string()}, {"y", dir.y.to_string()}}}};
  w->spawn_object(projectile, PROJECTILE_X, PROJECTILE_Y, true, spawn);
  return std::nullopt;
}

// ---- VileClutchState ----

engine::Vector2i VileClutchState::get_projectile_pos() const {
  const Wizard* w = wizard();
  if (!w) return {};
  // The move's slider sends {"x": distance} alone.
  const std::int64_t input =
      std::clamp<std::int64_t>(sim::move_data::get_int(data, "x").value_or(100), 0, 100);
  const std::int64_t reach = (Fixed::from_int(input) / Fixed::from_int(100) * MAX_DISTANCE).to_int_round();
  // Only x follows the wizard; y is 0 whatever his height.
  return {reach * w->get_facing_int() + w->get_pos().x, 0};
}

sim::StateResult VileClutchState::_frame_0() {
  const Wizard* w = wizard();
  iasa_at = w && w->combo_count > 0 ? COMBO_IASA : NEUTRAL_IASA;
  return std::nullopt;
}

void VileClutchState::process_projectile(sim::BaseObj& /*projectile*/) {
  // The permission is spent when the projectile is processed, not on entry, and is_usable then
  // refuses the move until the flag is set again.
  if (Wizard* w = wizard()) w->can_vile_clutch = false;
}

bool VileClutchState::is_usable() const {
  const Wizard* w = wizard();
  return w && WizardState::is_usable() && w->can_vile_clutch;
}

}  // namespace characters::wizard
