/*
 * Holds the wizard's moves that create, lock, push, reach and tether to the orb, along with his
 * liftoff and taunt. The orb moves look the orb up through the wizard on each call and do nothing
 * if it is gone, since it may end between the usability check and the frame that acts. Tethering
 * works through tether_ticks on the wizard, and liftoff keeps flags from its launch until _exit
 * settles the landing.
 */
#include "characters/wizard/OrbMoves.h"

#include "characters/wizard/Orb.h"
#include "characters/wizard/RootMoves.h"
#include "characters/wizard/Wizard.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::wizard {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

const Wizard* wizard_of(const sim::CharacterState& state) {
  return dynamic_cast<const Wizard*>(state.fighter());
}
Wizard* wizard_of(sim::CharacterState& state) { return dynamic_cast<Wizard*>(state.fighter()); }

}  // namespace

// ---- OrbState ----

sim::StateResult OrbState::_frame_6() {
  if (Wizard* w = wizard_of(*this)) w->spawn_orb();
  return std::nullopt;
}

bool OrbState::is_usable() const {
  const Wizard* w = wizard_of(*this);
  // One orb at a time: the super is refused while the wizard still has one.
  return w && SuperMove::is_usable() && w->orb() == nullptr;
}

// ---- LockOrb ----

bool LockOrb::is_locked() const {
  const Wizard* w = wizard();
  const Orb* o = w ? w->orb() : nullptr;
  return o && o->locked;
}

bool LockOrb::is_usable() const {
  const Wizard* w = wizard();
  if (!w || !WizardState::is_usable() || !w->orb()) return false;
  // One class serves both moves: with locks_orb set it needs an unlocked orb, otherwise a locked
  // one, so only one of the pair is open at a time.
  return locks_orb ? !is_locked() : is_locked();
}

sim::StateResult LockOrb::_frame_1() {
  const Wizard* w = wizard();
  if (Orb* o = w ? w->orb() : nullptr) {
    if (locks_orb) {
      o->lock();
    } else {
      o->unlock();
    }
  }
  return std::nullopt;
}

// ---- OrbPush ----

bool OrbPush::is_locked() const {
  const Wizard* w = wizard();
  const Orb* o = w ? w->orb() : nullptr;
  return o && o->locked;
}

bool OrbPush::is_usable() const {
  const Wizard* w = wizard();
  return w && WizardState::is_usable() && w->orb() && !is_locked();
}

sim::StateResult OrbPush::_frame_1() {
  const Wizard* w = wizard();
  if (Orb* o = w ? w->orb() : nullptr) {
    // The direction is scaled to a fixed length, so how far the input is tilted does not change
    // the strength of the push. Without input data the push goes along (100, 0).
    const FixedVec2 dir = move_dir(data, 100, 0);
    const FixedVec2 push = FixedMath::normalized_vec_times(dir.x, dir.y, SPEED);
    o->push(push.x, push.y);
  }
  return std::nullopt;
}

// ---- OrbTeleport ----

sim::StateResult OrbTeleport::_frame_1() {
  Wizard* w = wizard_of(*this);
  return w ? teleport_to_orb(*w) : std::nullopt;
}

sim::StateResult OrbTeleport::_frame_2() {
  if (sim::Fighter* w = fighter()) {
    w->end_invulnerability();
    if (!particle_scene.empty())
      w->spawn_particle_effect_relative(particle_scene, {Fixed::zero(), Fixed::from_int(-ARRIVAL_DROP)});
  }
  return std::nullopt;
}

bool OrbTeleport::is_usable() const {
  const Wizard* w = wizard_of(*this);
  if (!w) return false;
  // A teleport cannot be started out of a new parry, even with the orb in reach.
  if (const auto* now = dynamic_cast<const sim::CharacterState*>(w->current_state());
      now && now->is_new_parry())
    return false;
  return orb_in_teleport_reach(*w) && SuperMove::is_usable();
}

// ---- Tether ----

bool OrbTether::is_usable() const {
  const Wizard* w = wizard();
  // In the air the tether needs an air movement left, which _frame_0 then spends. A running tether
  // must end before another can start.
  return w && WizardState::is_usable() && w->orb() && (w->is_grounded() || w->air_movements_left > 0) &&
         w->tether_ticks == 0;
}

sim::StateResult OrbTether::_frame_0() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  if (!w->is_grounded() && !w->infinite_resources) w->use_air_movement();
  w->tether_ticks = Wizard::TETHER_TICKS;
  return std::nullopt;
}

sim::StateResult OrbTether::_tick() {
  const Wizard* w = wizard();
  // Only a tether begun in the air ends in a landing; one begun on the ground would otherwise be
  // cut short as soon as tick 9.
  if (w && current_tick > 8 && started_in_air && w->is_grounded()) queue_state_change("Landing");
  return std::nullopt;
}

sim::StateResult OrbUntether::_frame_0() {
  if (Wizard* w = wizard()) w->tether_ticks = 0;
  return std::nullopt;
}

bool OrbUntether::is_usable() const {
  const Wizard* w = wizard();
  return w && w->tether_ticks > 0 && WizardState::is_usable();
}

// ---- Liftoff ----

sim::StateResult Liftoff::_enter() {
  queued_landing = false;
  return std::nullopt;
}

bool Liftoff::is_usable() const {
  const Wizard* w = wizard();
  if (!w || !WizardState::is_usable()) return false;
  // The two variants exclude each other: the spark one needs spark speed frames left, the plain
  // one needs none.
  return spark ? w->spark_speed_frames > 0 : w->spark_speed_frames == 0;
}

sim::StateResult Liftoff::_frame_0() {
  // These values are changed later in the move, by _frame_6 and _tick, so each use has to start by
  // resetting them.
  land_cancel = false;
  early_interrupt = false;
  landing_recovery = 6;
  if (sim::Hitbox* exhaust = hitbox_at(*this, 1)) exhaust->plus_frames = 2;
  if (Wizard* w = wizard(); w && w->fast_falling) w->hover_left -= FAST_FALL_REDUCTION;
  return std::nullopt;
}

sim::StateResult Liftoff::_frame_6() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  // Old speed is cleared first so that the launch alone sets the flight.
  w->reset_momentum();
  const FixedVec2 dir = move_dir(data, 100, -100);
  const Fixed hundred = Fixed::from_int(100);
  // Input runs on a scale of 100, so an x of 50 gives half of SPEED. Unlike the orb push, the tilt
  // counts here.
  Fixed lx = dir.x / hundred * SPEED;
  Fixed ly = dir.y / hundred * SPEED;
  if (w->spark_speed_frames > 0) lx = lx * SPARK_X_FACTOR;
  // Launching away from the faced side costs a penalty, but only outside a combo.
  if (w->combo_count <= 0 && FixedMath::sign(lx) != w->get_facing_int())
    w->add_penalty(BACKWARD_PENALTY, true);
  const FixedVec2 offset = FixedMath::normalized_vec_times(lx, ly, HITBOX_OFFSET);
  particle_x = offset.x;
  particle_y = offset.y;
  const Fixed facing = Fixed::from_int(w->get_facing_int());
  if (sim::Hitbox* exhaust = hitbox_at(*this, 0)) {
    exhaust->dir_x = offset.x * facing;
    exhaust->dir_y = offset.y;
    // The exhaust hitbox sits HITBOX_OFFSET along the launch direction, with x relative to facing,
    // and is raised by 16.
    exhaust->x = (offset.x * facing).to_int_round();
    exhaust->y = offset.y.to_int_round() - 16;
  }
  w->apply_force(lx, w->fast_falling ? ly * FAST_FALL_Y_FACTOR : ly);
  land_cancel = true;
  w->play_sound("HitBass");
  w->screen_bump({}, Fixed::from_int(3), Fixed::from_text("0.15"));
  // Collision with the opponent stays off for the flight; _exit turns it back on however the move
  // ends.
  w->colliding_with_opponent = false;
  return std::nullopt;
}

sim::StateResult Liftoff::_frame_21() {
  if (early_interrupt) enable_interrupt();
  return std::nullopt;
}

void Liftoff::_on_land_cancel() {
  WizardState::_on_land_cancel();
  queued_landing = true;
}

sim::StateResult Liftoff::_tick() {
  Wizard* w = wizard();
  if (!w) return std::nullopt;
  // Once a combo has been seen the flag stays set, so frame 21 opens the interrupt even if the
  // combo has ended by then.
  if (w->combo_count > 0) early_interrupt = true;
  if (w->spark_speed_frames > 0) {
    if (sim::Hitbox* exhaust = hitbox_at(*this, 1)) exhaust->plus_frames = 3;
  }
  w->apply_forces_no_limit();
  // The launch comes on frame 6, so the ground check waits until tick 8; otherwise a start from
  // the ground would count as a landing.
  if (current_tick > 7 && w->is_grounded()) {
    const Fixed vx = w->get_vel().x;
    // Facing right with vx -3 passes 12 to Landing; moving forward or standing still passes 4.
    const bool sliding_back = !vx.is_zero() && FixedMath::sign(vx) != w->get_facing_int();
    queue_state_change("Landing", std::int64_t{sliding_back ? 12 : 4});
    queued_landing = true;
  }
  return std::nullopt;
}

void Liftoff::_exit() {
  Wizard* w = wizard();
  if (!w) return;
  // Both ways of landing set queued_landing: the land cancel and the ground check in _tick. Only
  // then, and outside a combo, is the vertical speed scaled; horizontal speed is kept.
  if (queued_landing && w->combo_count <= 0) {
    const FixedVec2 vel = w->get_vel();
    w->set_vel(w->chara.get_vel_x(), vel.y * LANDING_VEL_Y_FACTOR);
  }
  w->colliding_with_opponent = true;
}

// ---- WizardTaunt ----

sim::StateResult WizardTaunt::_tick() {
  sim::StateResult result = Taunt::_tick();
  // Friction is added after the base taunt step, so a taunt begun while moving slows down.
  if (host) host->apply_x_fric(FRIC);
  return result;
}

}  // namespace characters::wizard
