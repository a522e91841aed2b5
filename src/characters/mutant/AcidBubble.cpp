/*
 * Runs a projectile that flies until something sends it to its "Pop" state, which disables it.
 * Opposing hits, blocks, its own hitbox landing and the owner being hurt all lead there by
 * queueing or returning that state name. The flight state also handles lingering and the floor,
 * while the object itself limits its speed.
 */
#include "characters/mutant/AcidBubble.h"

#include "characters/mutant/Mutant.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/HitboxData.h"
#include "sim/states/Burst.h"
#include "sim/states/CharacterState.h"
#include "sim/states/OffensiveBurst.h"

namespace characters::mutant {

using sim::FixedMath;

namespace {

constexpr const char* POP = "Pop";

// Does nothing without a current state or once the bubble is popping, so a second cause does not
// queue the pop again.
void pop(sim::BaseObj& bubble) {
  if (sim::StateInterface* state = bubble.current_state(); state && bubble.current_state_name() != POP)
    state->queue_state_change(POP);
}

Fixed distance(engine::Vector2i a, engine::Vector2i b) {
  return FixedMath::vec_dist(Fixed::from_int(a.x), Fixed::from_int(a.y), Fixed::from_int(b.x),
                             Fixed::from_int(b.y));
}

}  // namespace

bool owner_hurt_outside_burst(const sim::BaseObj& obj) {
  const Mutant* m = mutant_owner(obj);
  if (!m) return false;
  const auto* state = dynamic_cast<const sim::CharacterState*>(m->current_state());
  if (!state || !state->is_hurt_state) return false;
  const sim::BaseObj* other = m->get_opponent();
  const sim::StateInterface* other_state = other ? other->current_state() : nullptr;
  // A dynamic_cast of null gives null, so a missing opponent or state counts as not bursting.
  return !dynamic_cast<const sim::Burst*>(other_state) &&
         !dynamic_cast<const sim::OffensiveBurst*>(other_state);
}

// ---- AcidBubble ----

void AcidBubble::hit_by(const sim::HitboxData& record) {
  BaseProjectile::hit_by(record);
  if (record.throw_ || disabled) return;
  sim::BaseObj* hitter = obj_from_name(record.host);
  if (!hitter) return;
  auto* fighter = dynamic_cast<sim::Fighter*>(hitter);
  // A shared id means the blow came from the bubble's own side, so it is batted instead of popped.
  // The direction is turned by the hitter's facing and normalised, leaving the strength to the
  // knockback alone.
  if (hitter->id == id) {
    const sim::FixedVec2 dir =
        FixedMath::normalized_vec(record.dir_x * Fixed::from_int(hitter->get_facing_int()), record.dir_y);
    const Fixed strength = record.knockback * KNOCKBACK_MULTIPLIER;
    apply_force(dir.x * strength, dir.y * strength);
    if (fighter) fighter->projectile_free_cancel();
    return;
  }
  if (fighter && opponent_can_free_cancel) fighter->projectile_free_cancel();
  pop(*this);
}

void AcidBubble::tick() {
  BaseProjectile::tick();
  // Comes after the base tick, so speed gained during it is limited too.
  limit_speed(MAX_SPEED);
}

void AcidBubble::on_got_blocked() {
  BaseProjectile::on_got_blocked();
  pop(*this);
}

std::uint32_t AcidBubble::state_hash() const {
  // Both flags change how a hit or pip is treated, so bubbles that differ only in them must not
  // hash alike.
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          no_juke_pips, opponent_can_free_cancel});
}

// ---- States ----

sim::StateResult AcidBubbleDefault::_tick() {
  if (!host || host->disabled) return std::nullopt;
  // Resetting current_tick holds the bubble in flight while the opponent is closer than
  // LINGER_DISTANCE; at exactly that distance the flight goes on.
  if (poison && current_tick >= AcidBubble::LINGER_FIRST_TICK &&
      current_tick <= AcidBubble::LINGER_LAST_TICK) {
    if (const sim::BaseObj* other = host->get_opponent();
        other &&
        distance(other->get_hurtbox_center(), host->get_hurtbox_center()) < AcidBubble::LINGER_DISTANCE)
      current_tick = AcidBubble::LINGER_BACK_TICK;
  }
  // Y grows downwards, so a larger y is below the floor.
  if (const engine::Vector2i pos = host->get_pos(); pos.y > AcidBubble::FLOOR_Y) {
    host->set_pos(static_cast<std::int64_t>(pos.x), AcidBubble::FLOOR_Y);
    const sim::FixedVec2 vel = host->get_vel();
    host->set_vel(vel.x, AcidBubble::FLOOR_BOUNCE * FixedMath::abs(vel.y));
  }
  if (owner_hurt_outside_burst(*host)) return std::string(POP);
  return std::nullopt;
}

void AcidBubbleDefault::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  ObjectState::_on_hit_something(obj, hitbox);
  queue_state_change(POP);
}

sim::StateResult AcidBubblePop::_tick() {
  // With a length of 10 this fires at tick 9, the last one.
  if (host && current_tick + 1 >= anim_length) host->disable();
  return std::nullopt;
}

// Leaving the pop early disables the bubble as well.
void AcidBubblePop::_exit() {
  if (host) host->disable();
}

}  // namespace characters::mutant
