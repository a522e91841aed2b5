/*
 * Flies a bouncing bomb that can start homing and ends either silently or in a burst of acid
 * bubbles. Each tick settles a queued bloom first, then an interruption of the owner, then
 * contacts, the timed burst and finally homing; each step that disables the bomb returns at once
 * so that no later one acts on it. Bubble spread comes from the bomb's own reseeded generator, and
 * the flight's fields go into the state hash.
 */
#include "characters/mutant/GasBomb.h"

#include "characters/HurtboxCentre.h"
#include "characters/mutant/AcidBubble.h"
#include "characters/mutant/Mutant.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/MatchContext.h"

namespace characters::mutant {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

// A draw of 0 .. n - 1 from a generator already reseeded this tick.
std::int64_t draw_mod(engine::BetterRng& rng, std::int64_t n) {
  return static_cast<std::int64_t>(rng.randi() % n);
}

}  // namespace

void GasBomb::init() {
  BaseProjectile::init();
  Mutant* m = mutant_owner(*this);
  if (!m || !match() || !match()->records_presentation()) return;
  const engine::Vector2 at = get_pos_visual();
  m->gas_bomb_trails.emplace_back(obj_name, GasBombTrail::Point{at.x, at.y});
}

GasBombDefault* GasBomb::flight() const { return dynamic_cast<GasBombDefault*>(current_state()); }

std::uint32_t GasBomb::state_hash() const {
  engine::Array parts{static_cast<std::int64_t>(BaseProjectile::state_hash())};
  if (const GasBombDefault* f = flight())
    parts.push_back(
        engine::Array{f->homing, f->bounces, f->last_x_vel.raw(), f->last_y_vel.raw(), f->bloom_queued});
  return engine::value_hash(parts);
}

sim::StateResult GasBombDefault::_enter() {
  if (!host) return std::nullopt;
  host->start_invulnerability();
  host->play_sound("Spawn");
  return std::nullopt;
}

sim::StateResult GasBombDefault::_tick() {
  if (!host || host->disabled) return std::nullopt;
  const FixedVec2 vel = host->get_vel();
  // Remembers the last nonzero speed on each axis, so a contact that has already zeroed the
  // velocity still has a speed to bounce with.
  if (!vel.x.is_zero()) last_x_vel = vel.x;
  if (!vel.y.is_zero()) last_y_vel = vel.y;
  const Mutant* m = mutant_owner(*host);
  const sim::BaseObj* other = host->get_opponent();
  const FixedVec2 here = centre_of(*host);
  const Fixed opponent_distance =
      other ? FixedMath::vec_dist(here.x, here.y, centre_of(*other).x, centre_of(*other).y) : Fixed::zero();
  if (bloom_queued) {
    // A queued bloom waits only while the owner has no combo running and the opponent is within
    // BLOOM_MIN_DISTANCE. Meanwhile the flight goes on, so a timed or close burst still releases
    // the full NUM_BUBBLES.
    const bool held = m && m->combo_count <= 0 && other && opponent_distance <= BLOOM_MIN_DISTANCE;
    if (!held) {
      release_bubbles(NUM_BUBBLES - 2);
      host->disable();
      return std::nullopt;
    }
  }
  if (owner_hurt_outside_burst(*host)) {
    end_without_bubbles();
    return std::nullopt;
  }
  if (!bounce()) return std::nullopt;
  if (current_tick == BURST_TICK) {
    release_bubbles(NUM_BUBBLES);
    host->disable();
    return std::nullopt;
  }
  if (!other) return std::nullopt;
  // Once set, homing stays on even if the opponent comes back inside HOMING_DISTANCE; that is what
  // lets the close burst below happen.
  if (current_tick > STRAIGHT_FRAMES && !homing && opponent_distance >= HOMING_DISTANCE) homing = true;
  if (!homing) return std::nullopt;
  const FixedVec2 to_opponent =
      FixedMath::normalized_vec(centre_of(*other).x - here.x, centre_of(*other).y - here.y);
  const FixedVec2 heading = FixedMath::normalized_vec(host->get_vel().x, host->get_vel().y);
  // Both vectors are normalized, so this is 1 when flying straight at the opponent, 0 when
  // crossing at a right angle and negative when moving away. The burst needs closeness and a
  // heading toward them.
  const Fixed cosine = heading.x * to_opponent.x + heading.y * to_opponent.y;
  if (opponent_distance < HOMING_DISTANCE && cosine > HOMING_BURST_COSINE) {
    release_bubbles(NUM_BUBBLES);
    host->disable();
    return std::nullopt;
  }
  host->apply_fric();
  host->set_vel(host->get_vel().x * HOMING_DECEL, host->get_vel().y * HOMING_DECEL);
  host->apply_force(to_opponent.x * HOMING_FORCE, to_opponent.y * HOMING_FORCE);
  host->apply_forces();
  // The limit comes after friction, slowdown and the homing force, so it caps the speed that
  // results from all three.
  host->limit_speed(MAX_HOMING_SPEED);
  return std::nullopt;
}

bool GasBombDefault::bounce() {
  const engine::Vector2i pos = host->get_pos();
  const std::int64_t half = host->stage_width / 2;
  const auto contact = [&] {
    // Starting from 2, two contacts lower the count to 1 and 0 and the third ends the bomb. Floor,
    // side and ceiling are tested separately, so landing in a corner spends two in one tick.
    if (bounces <= 0) {
      end_without_bubbles();
      return false;
    }
    --bounces;
    return true;
  };
  if (host->is_grounded()) {
    if (!contact()) return false;
    host->set_grounded(false);
    // Lifts the bomb one unit off the floor; up is negative y, hence the negated bounce speed
    // below.
    host->move_directly(0, -1);
    host->set_vel(host->get_vel().x, -BOUNCE_KEEP * FixedMath::abs(last_y_vel));
  }
  if (half > 0 && pos.x <= -half) {
    if (!contact()) return false;
    // Placed one unit inside the wall, so the same position doesn't count as another contact on
    // the next tick. With half at 0 the walls are not tested.
    host->set_pos(-half + 1, static_cast<std::int64_t>(host->get_pos().y));
    host->set_vel(BOUNCE_KEEP * FixedMath::abs(last_x_vel), host->get_vel().y);
  } else if (half > 0 && pos.x >= half) {
    if (!contact()) return false;
    host->set_pos(half - 1, static_cast<std::int64_t>(host->get_pos().y));
    host->set_vel(-BOUNCE_KEEP * FixedMath::abs(last_x_vel), host->get_vel().y);
  }
  if (host->has_ceiling && pos.y <= -host->ceiling_height) {
    if (!contact()) return false;
    host->set_pos(static_cast<std::int64_t>(host->get_pos().x), -host->ceiling_height + 1);
    host->set_vel(host->get_vel().x, BOUNCE_KEEP * FixedMath::abs(last_y_vel));
  }
  return true;
}

void GasBombDefault::end_without_bubbles() { host->disable(); }

void GasBombDefault::release_bubbles(std::int64_t count) {
  if (!host) return;
  host->play_sound("Explo2");
  const FixedVec2 base =
      FixedMath::normalized_vec_times(host->get_vel().x, host->get_vel().y, BUBBLE_BASE_SPEED);
  // One reseed for the burst, then the draws in sequence: every bubble its own spread.
  host->hash_static_rng();
  // A reference, so the draws advance the bomb's own generator instead of a copy.
  engine::BetterRng& rng = host->logic_rng_static;
  for (std::int64_t k = 0; k < count; ++k) {
    // Gives -30 .. 30 for each direction part and 0 .. 100 for the strength. All three are drawn
    // before the spawn can fail, so a missing bubble doesn't shift the draws of the next ones.
    const std::int64_t rx = draw_mod(rng, 61) - 30;
    const std::int64_t ry = draw_mod(rng, 61) - 30;
    const std::int64_t s = draw_mod(rng, 101);
    auto* bubble = dynamic_cast<AcidBubble*>(host->spawn_object(BUBBLE_SCENE, 0, 0));
    if (!bubble) continue;
    bubble->no_juke_pips = true;
    if (auto* flight = dynamic_cast<sim::ObjectState*>(bubble->get_state("Default")))
      flight->anim_length = BUBBLE_LENGTH + k;
    const Fixed scale = Fixed::from_int(s) / Fixed::from_int(100);
    // Squaring the scale favours small spreads: a draw of 50 gives 0.5 * 0.5, a quarter of
    // BUBBLE_SPREAD.
    const FixedVec2 spread = FixedMath::normalized_vec_times(Fixed::from_int(rx), Fixed::from_int(ry),
                                                             scale * scale * BUBBLE_SPREAD);
    bubble->set_vel(base.x + spread.x, base.y + spread.y);
  }
}

}  // namespace characters::mutant
