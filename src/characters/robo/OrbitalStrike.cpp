/*
 * Carries the beam from aiming through firing to its fading, and runs the flames left on the
 * floor. The aiming state steers the beam and empties the robot's meter, then hands over to the
 * firing state, whose remaining time shrinks with idle or wavering steering. The strike object
 * reads the current state's clock after each tick to derive the drawn width, and that width
 * reaching zero is what removes a faded beam. Strike and flames share fields on the robot,
 * recorded by object name, and release them when disabled.
 */
#include "characters/robo/OrbitalStrike.h"

#include <algorithm>
#include <cstdlib>
#include "characters/robo/RoboBody.h"

#include "characters/robo/Robot.h"
#include "engine/ValueHash.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/Jump.h"

namespace characters::robo {

namespace {

constexpr std::int64_t FIRE_WIDTH = 62;
constexpr std::int64_t NARROW_PER_TICK = 5;
constexpr std::uint32_t FIRE_COLOR = 0xff94e4ffu;
constexpr std::int64_t SPEED_BONUS_EVERY = 5;
constexpr std::int64_t FIRE_SOUND_EVERY = 15;
constexpr std::int64_t FIRE_PARTICLE_EVERY = 10;
constexpr std::int64_t FLAME_SOUND_EVERY = 20;

// Moves value toward target by at most step and stops on it: from 3 toward 5 by 4 gives 5, not 7.
std::int64_t approach(std::int64_t value, std::int64_t target, std::int64_t step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

}  // namespace

// ---- OrbitalStrike ----

void OrbitalStrike::tick() {
  // The base tick comes first, so the width below follows the state and tick as they stand
  // afterwards, and a strike disabled during it is left alone.
  BaseProjectile::tick();
  if (disabled) return;
  const sim::StateInterface* state = current_state();
  const auto* timed = dynamic_cast<const sim::ObjectState*>(state);
  const std::int64_t t = timed ? timed->current_tick : 0;
  if (const auto* fire = dynamic_cast<const OrbitalStrikeFire*>(state)) {
    beam_color = FIRE_COLOR;
    // Full width until active_time, then 5 px less per tick: 12 ticks past it leaves 2, and 13
    // gives -3, which is clamped to 0 and disables the strike.
    beam_width = t < fire->active_time ? FIRE_WIDTH : FIRE_WIDTH - NARROW_PER_TICK * (t - fire->active_time);
    if (beam_width <= 0) {
      beam_width = 0;
      disable();
    }
  } else if (aim_ticks > 0) {
    // With aim_ticks at 60, tick 30 draws half of MAX_WIDTH. The check above keeps a zero aim from
    // dividing by zero.
    beam_width = std::min(t * MAX_WIDTH / aim_ticks, MAX_WIDTH);
  }
}

// A firing beam is left to narrow away over the next ticks; one still aiming has nothing to fade
// and goes at once.
void OrbitalStrike::deactivate() {
  deactivating = true;
  if (auto* fire = dynamic_cast<OrbitalStrikeFire*>(current_state())) {
    fire->deactivate();
  } else {
    disable();
  }
}

void OrbitalStrike::disable() {
  // Read before the base call so that a repeated call skips the cleanup.
  const bool was_disabled = disabled;
  BaseProjectile::disable();
  if (was_disabled) return;
  stop_sound("Active2");
  if (Robot* r = robot_owner(*this)) {
    r->loic_draining = false;
    // The robot's record is cleared only if it names this strike, so an older strike ending does
    // not erase a newer one.
    if (r->orbital_strike_projectile == obj_name) {
      r->orbital_strike_projectile.clear();
      r->orbital_strike_out = false;
    }
  }
}

std::uint32_t OrbitalStrike::state_hash() const {
  engine::Array parts{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                      aim_ticks,
                      self_,
                      active,
                      deactivating,
                      beam_width};
  return engine::value_hash(parts);
}

// ---- Aiming ----

sim::StateResult OrbitalStrikeDefault::_enter() { return std::nullopt; }

sim::StateResult OrbitalStrikeDefault::_frame_0() {
  if (host) host->set_y(0);
  return std::nullopt;
}

sim::StateResult OrbitalStrikeDefault::_tick() {
  auto* strike = dynamic_cast<OrbitalStrike*>(host);
  if (!strike) return std::nullopt;
  Robot* r = robot_owner(*strike);
  // Without an owner the direction is 0, and the beam brakes to a stop.
  const std::int64_t dir = r ? std::clamp<std::int64_t>(r->loic_dir, -1, 1) : 0;
  move_velocity = approach(move_velocity, AIM_MOVE_SPEED * dir, AIM_ACCEL);
  strike->move_directly(move_velocity, 0);
  const std::int64_t aim = std::max<std::int64_t>(strike->aim_ticks, 1);
  // For an aim of 60, tick 15 leaves three quarters of the meter; the lower bound covers the tick
  // past the aim.
  if (r)
    r->loic_meter = std::max<std::int64_t>(Robot::LOIC_METER - Robot::LOIC_METER * current_tick / aim, 0);
  if (current_tick % FADE_IN_TIME == 0) strike->play_sound("Beep");
  // Strictly greater: an aim of 60 fires on tick 61.
  if (current_tick > strike->aim_ticks) return std::string("Fire");
  return std::nullopt;
}

// ---- Firing ----

std::int64_t OrbitalStrikeFire::active_time_for(std::int64_t aim_ticks) {
  // Aiming longer than MIN_AIM_TICKS buys 6 ticks of fire for every 7 spent, rounded down: 14
  // extra give 12, 10 extra give 8. A shorter aim still gets ACTIVE_TIME.
  return ACTIVE_TIME + (std::max<std::int64_t>(aim_ticks - MIN_AIM_TICKS, 0) * 6) / 7;
}

sim::StateResult OrbitalStrikeFire::_enter() {
  const auto* strike = dynamic_cast<const OrbitalStrike*>(host);
  active_time = active_time_for(strike ? strike->aim_ticks : 0);
  move_velocity = 0;
  last_dir = 0;
  wiggle_penalty = 0;
  frames_this_dir = 0;
  // The hitboxes get the full starting length; when steering shortens active_time later,
  // terminate_hitboxes has to end them early.
  for (sim::Hitbox* box : all_hitbox_nodes) box->active_ticks = active_time;
  return std::nullopt;
}

sim::StateResult OrbitalStrikeFire::_frame_0() {
  auto* strike = dynamic_cast<OrbitalStrike*>(host);
  if (!strike) return std::nullopt;
  strike->screen_bump({Fixed::zero(), Fixed::from_int(-1)}, Fixed::from_int(20), Fixed::from_text("0.37"));
  if (Robot* r = robot_owner(*strike)) {
    r->loic_meter = 0;
    r->can_loic = false;
    r->loic_draining = false;
    const std::int64_t robot_x = r->get_hurtbox_center().x;
    if (std::abs(robot_x - body_pos(*strike).x) <= SELF_ARMOR_DIST) r->add_armor_pip();
  }
  // Distance is counted from where the beam lands, so a beam that stays put leaves no ground fire.
  last_ground_fire = body_pos(*strike).x;
  strike->active = true;
  return std::nullopt;
}

// An upper limit: a strike that reaches tick 200 in this state ends whatever active_time says.
sim::StateResult OrbitalStrikeFire::_frame_200() {
  if (host) host->disable();
  return std::nullopt;
}

void OrbitalStrikeFire::deactivate() {
  // Jumping the clock to active_time starts the narrowing; the max keeps a beam that is already
  // narrowing from being rewound to full width.
  current_tick = std::max(current_tick, active_time);
  terminate_hitboxes();
  if (auto* strike = dynamic_cast<OrbitalStrike*>(host)) strike->deactivating = true;
}

sim::StateResult OrbitalStrikeFire::_tick() {
  auto* strike = dynamic_cast<OrbitalStrike*>(host);
  if (!strike) return std::nullopt;
  strike->set_y(0);
  // Uses active_time as it was before this tick's steering penalties, which are taken further
  // down.
  const bool beam_on = current_tick > 1 && current_tick < active_time;
  if (beam_on) {
    if (std::abs(body_pos(*strike).x - last_ground_fire) > GROUND_FIRE_DISTANCE) {
      spawn_exported_projectile();
      last_ground_fire = body_pos(*strike).x;
    }
    if (current_tick % FIRE_SOUND_EVERY == 0) {
      strike->play_sound("Active1");
      strike->play_sound("Active2");
    }
    if (current_tick % FIRE_PARTICLE_EVERY == 0) spawn_particle_relative(particle_scene, particle_position);
  } else {
    strike->stop_sound("Active2");
  }
  // The flag makes this run once, and not at all after deactivate() has already ended the
  // hitboxes.
  if (current_tick >= active_time && !strike->deactivating) {
    strike->deactivating = true;
    terminate_hitboxes();
  }
  if (current_tick == 2) strike->play_sound("Active2");
  const Robot* r = robot_owner(*strike);
  const std::int64_t d = r ? std::clamp<std::int64_t>(r->loic_dir, -1, 1) : 0;
  if (d != 0) {
    // last_dir survives neutral input, so releasing the stick between two directions still counts
    // as a reversal. Each reversal costs WIGGLE_PENALTY_INCREASE more than the one before.
    if (current_tick > 3 && last_dir != 0 && d != last_dir) {
      active_time -= WIGGLE_PENALTY + wiggle_penalty;
      wiggle_penalty += WIGGLE_PENALTY_INCREASE;
      frames_this_dir = 0;
    }
    last_dir = d;
    ++frames_this_dir;
    // Holding one way adds 1 speed per 5 frames: none at 4, 1 at 5, 2 at 10, up to
    // MAX_SPEED_BONUS.
    const std::int64_t bonus = beam_on ? std::min(frames_this_dir / SPEED_BONUS_EVERY, MAX_SPEED_BONUS) : 0;
    move_velocity = approach(move_velocity, (bonus + FIRE_MOVE_SPEED) * d, FIRE_ACCEL);
    strike->move_directly(move_velocity, 0);
  } else {
    // Idle steering costs one NEUTRAL_PENALTY on odd ticks and two on even ones. It goes on during
    // the fade, where a smaller active_time also narrows the beam faster.
    active_time -= NEUTRAL_PENALTY;
    if (current_tick % 2 == 0) active_time -= NEUTRAL_PENALTY;
  }
  active_time = std::max(active_time, MIN_ACTIVE_TIME);
  return std::nullopt;
}

void OrbitalStrikeFire::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  ObjectState::_on_hit_something(obj, hitbox);
  // Only a hit on a fighter ends the beam; it burns on through other objects.
  if (!host || !dynamic_cast<sim::Fighter*>(&obj)) return;
  host->screen_bump({Fixed::zero(), Fixed::from_int(-1)}, Fixed::from_int(40), Fixed::from_text("0.35"));
  deactivate();
  host->play_sound("Hit");
}

void OrbitalStrikeFire::on_got_blocked() {
  deactivate();
  if (host) host->play_sound("Hit");
}

// ---- Ground fire ----

void GroundFire::disable() {
  const bool was_disabled = disabled;
  BaseProjectile::disable();
  if (was_disabled) return;
  if (Robot* r = robot_owner(*this)) {
    if (r->flame_touching_opponent == obj_name) r->flame_touching_opponent.clear();
    // Only a flame that did not come from the strike gives the flamethrower back.
    if (!from_loic) r->can_flamethrower = true;
  }
}

sim::StateResult GroundFireState::_tick() {
  auto* flame = dynamic_cast<GroundFire*>(host);
  if (!flame) return std::nullopt;
  flame->set_y(0);
  if (current_tick % FLAME_SOUND_EVERY == 0) flame->play_sound("Fire");
  Robot* r = robot_owner(*flame);
  sim::Fighter* victim = r ? r->opponent() : nullptr;
  if (r && victim && current_tick % DAMAGE_FREQUENCY == 0) {
    if (std::abs(body_pos(*victim).x - body_pos(*flame).x) < width) {
      // A flame claims the victim if no flame holds it or the holder no longer exists; otherwise a
      // vanished flame would block the others for good.
      if (r->flame_touching_opponent.empty() || !r->obj_from_name(r->flame_touching_opponent))
        r->flame_touching_opponent = flame->obj_name;
      const bool jumping = dynamic_cast<const sim::Jump*>(victim->current_state()) != nullptr;
      // The claim stands even when the victim is airborne, jumping or invulnerable; only the
      // damage is skipped.
      if (r->flame_touching_opponent == flame->obj_name && !victim->invulnerable && victim->is_grounded() &&
          !jumping)
        victim->take_damage(flame->from_loic ? LOIC_DAMAGE : FIRE_DAMAGE);
    } else if (r->flame_touching_opponent == flame->obj_name) {
      // Out of reach, the holder lets go so that another flame can take over.
      r->flame_touching_opponent.clear();
    }
  }
  if (current_tick > (flame->from_loic ? LOIC_FIRE_TIME : FIRE_TIME)) flame->disable();
  return std::nullopt;
}

}  // namespace characters::robo
