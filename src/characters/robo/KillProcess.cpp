/*
 * Carries one number through three states: the grab turns the robot's bars into a level and stores
 * it on the robot, the spin falls until it touches ground, and the landing turns the level into
 * damage. The spin names the landing state by string. The level must be stored before the landing
 * is entered, as its hitboxes are filled from it there.
 */
#include "characters/robo/KillProcess.h"

#include <limits>
#include "characters/robo/RoboBody.h"

#include "characters/robo/Robot.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::robo {

namespace {

constexpr std::int64_t SPIN_SOUND_EVERY = 12;

// base + per × level, held at the largest whole number instead of wrapping.
std::int64_t saturating_linear(std::int64_t base, std::int64_t per, std::int64_t level) {
  // When either step overflows, the sign of per × level tells which way: per 10 at the largest
  // level gives the maximum, per -10 the minimum. Level 0 adds nothing, so it cannot overflow.
  std::int64_t product = 0, sum = 0;
  if (__builtin_mul_overflow(per, level, &product) || __builtin_add_overflow(base, product, &sum))
    return (per < 0) != (level < 0) ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
  return sum;
}

}  // namespace

// ---- AirGrabSuper ----

std::int64_t AirGrabSuper::level_for(std::int64_t bars, bool in_combo) {
  // Only an exact match with ALL_BARS gets a special level; another count is its own level, so 2
  // bars outside that case give 2.
  if (bars == ALL_BARS) return in_combo ? ALL_BARS_COMBO_LEVEL : ALL_BARS_LEVEL;
  return bars;
}

sim::StateResult AirGrabSuper::_enter_shared() {
  Robot* r = robot();
  // Taken before the bars are spent, since the level depends on how many there were.
  if (r) r->kill_process_super_level = level_for(r->supers_available, r->combo_count > 0);
  sim::StateResult next = RobotState::_enter_shared();
  if (r) {
    // Counts down a copy, so the number of calls is fixed at the start even as spending changes
    // supers_available.
    for (std::int64_t bars = r->supers_available; bars > 0; --bars) r->use_super_bar();
  }
  return next;
}

sim::StateResult AirGrabSuper::_frame_0() {
  if (Robot* r = robot()) {
    r->flying = false;
    r->fly_ticks_left = 0;
  }
  return std::nullopt;
}

sim::StateResult AirGrabSuper::_frame_1() {
  if (Robot* r = robot()) {
    // Full invulnerability needs the initiative; the projectile kind is given either way.
    if (r->initiative) r->start_invulnerability();
    r->start_projectile_invulnerability();
  }
  return std::nullopt;
}

sim::StateResult AirGrabSuper::_frame_9() {
  if (host) host->end_invulnerability();
  return std::nullopt;
}

sim::StateResult AirGrabSuper::_frame_14() {
  // Halves both parts of the velocity: (8, -6) becomes (4, -3).
  if (host) host->set_vel(body_vel(*host).x / Fixed::from_int(2), body_vel(*host).y / Fixed::from_int(2));
  return std::nullopt;
}

// ---- KillProcessSpin ----

sim::StateResult KillProcessSpin::_enter() {
  if (host) host->grab_camera_focus();
  return std::nullopt;
}

sim::StateResult KillProcessSpin::_tick() {
  if (!host) return std::nullopt;
  host->apply_grav_custom(SPIN_GRAV, SPIN_FALL_SPEED);
  if (current_tick % SPIN_SOUND_EVERY == 0) host->play_sound("ArmSpin");
  // Ground contact on ticks 0 and 1 is ignored, so a spin that starts on the floor does not land
  // at once.
  if (current_tick > 1 && host->is_grounded()) return std::string("KillProcessLanding");
  return std::nullopt;
}

void KillProcessSpin::_exit() {
  ThrowState::_exit();
  // Pairs with the grab in _enter, whichever way the spin ends.
  if (host) host->release_camera_focus();
}

// ---- KillProcessLanding ----

KillProcessLanding::Hit KillProcessLanding::hit_for_level(std::int64_t level) {
  return {saturating_linear(MIN_DAMAGE, DAMAGE_PER_BAR, level),
          saturating_linear(MIN_COMBO_DAMAGE, COMBO_DAMAGE_PER_BAR, level),
          saturating_linear(0, MIN_DAMAGE_PER_BAR, level)};
}

sim::StateResult KillProcessLanding::_enter() {
  Robot* r = robot();
  if (!r) return std::nullopt;
  const Hit hit = hit_for_level(r->kill_process_super_level);
  // Overwritten on each entry, so no values from an earlier super's level remain.
  for (sim::Hitbox* box : all_hitbox_nodes) {
    box->damage = hit.damage;
    box->damage_in_combo = hit.damage_in_combo;
    box->minimum_damage = hit.minimum;
  }
  r->screen_bump({Fixed::zero(), Fixed::from_int(-1)}, Fixed::from_int(50),
                 Fixed::from_int(30) / Fixed::from_int(60));
  r->start_invulnerability();
  r->super_armor_installed = true;
  return std::nullopt;
}

}  // namespace characters::robo
