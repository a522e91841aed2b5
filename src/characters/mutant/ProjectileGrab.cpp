/*
 * Turns a touch by the detect box into a spring. detect() stops the mutant, applies an impulse
 * from the move's data and queues ProjectileGrabJump, while vaulted, cleared on entry, holds it to
 * one spring per use. The mutant's own air_vaults count outlives the state and is what weakens
 * repeated springs.
 */
#include "characters/mutant/ProjectileGrab.h"

#include <algorithm>

#include "characters/mutant/Mutant.h"
#include "sim/fixed/FixedMath.h"

namespace characters::mutant {

namespace {

// Reads an integer percentage as a fraction: 250 clamps to 100 and gives 1, -50 gives -0.5. Data
// that is no dictionary or holds no integer under the key gives zero, which leaves just the fixed
// lift in detect().
Fixed percent(const engine::Variant& data, const char* key) {
  if (!data.is_dictionary()) return Fixed::zero();
  const engine::Variant v = data.as_dictionary().get(key);
  return Fixed::from_int(v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -100, 100) : 0) /
         Fixed::from_int(100);
}

}  // namespace

sim::StateResult ProjectileGrab::_enter() {
  vaulted = false;
  last_vault_factor = Fixed::one();
  return BeastState::_enter();
}

sim::StateResult ProjectileGrab::_frame_0() {
  if (host && host->is_grounded()) host->apply_force_relative(GROUND_PUSH, Fixed::zero());
  return std::nullopt;
}

sim::StateResult ProjectileGrab::_frame_5() {
  if (host) host->start_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult ProjectileGrab::_frame_14() {
  if (host && host->is_grounded() && !started_in_air) return std::string("Landing");
  return std::nullopt;
}

sim::StateResult ProjectileGrab::_frame_16() {
  if (host) host->end_projectile_invulnerability();
  return std::nullopt;
}

void ProjectileGrab::detect(sim::BaseObj& obj) {
  auto* m = dynamic_cast<Mutant*>(fighter());
  if (!m || vaulted || &obj == m) return;
  vaulted = true;
  m->set_vel(Fixed::zero(), Fixed::zero());
  Fixed factor = Fixed::one();
  const bool in_combo = m->combo_count > 0;
  if (in_combo) {
    // A combo clears the count and leaves the factor at one, so the first vault after it is at
    // full strength too.
    m->air_vaults = 0;
  } else if (obj.id == m->id) {
    // With a VAULT_SCALE of 0.85, two counted vaults make the third 0.85 * 0.85 = 0.7225 as
    // strong.
    factor = sim::FixedMath::powu(VAULT_SCALE, m->air_vaults);
  }
  last_vault_factor = factor;
  const bool off_fighter = dynamic_cast<sim::Fighter*>(&obj) != nullptr;
  const Fixed x = percent(data, "x") * JUMP_HORIZ_SPEED * factor;
  const Fixed y =
      percent(data, "y") * Fixed::from_int(off_fighter ? -FIGHTER_JUMP_FORCE : -JUMP_FORCE) * factor;
  m->apply_force_relative(x, y);
  m->apply_force(Fixed::zero(), Fixed::from_int(BASE_JUMP_FORCE) * factor);
  queue_state_change("ProjectileGrabJump");
  if (off_fighter) return;
  obj.apply_force(Fixed::zero(), Fixed::from_int(-JUMP_FORCE) * factor);
  if (!in_combo) ++m->air_vaults;
}

sim::StateResult ProjectileGrabJump::_enter() {
  if (host) {
    host->play_sound("Bounce2");
    host->play_sound("HitBass");
  }
  return CharacterState::_enter();
}

sim::StateResult ProjectileGrabJump::_frame_0() {
  if (host) host->start_projectile_invulnerability();
  return std::nullopt;
}

// A vault can leave ProjectileGrab before its frame 16, so the invulnerability is closed here on
// that path.
sim::StateResult ProjectileGrabJump::_frame_3() {
  if (host) host->end_projectile_invulnerability();
  return std::nullopt;
}

}  // namespace characters::mutant
