/*
 * Turns a spike projectile and its side hitboxes gradually toward an aim given from outside. The
 * projectile holds the aim and the cancel flag; its state holds the current angle and writes it to
 * the sprite each active tick. Hitbox offsets are recorded once in init, and each tick rotates
 * those recorded values, not the last result, so neither rotation nor rounding builds up.
 */
#include "characters/mutant/CausticSpike.h"

#include <algorithm>

#include "characters/mutant/MoveData.h"
#include "characters/mutant/Mutant.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::mutant {

using sim::FixedMath;

void CausticSpike::set_rotation(const engine::Variant& data) {
  rotate_dir_x = data_part(data, "x");
  rotate_dir_y = data_part(data, "y");
}

std::uint32_t CausticSpike::state_hash() const {
  const auto* flight = dynamic_cast<const CausticSpikeDefault*>(current_state());
  // The fallback -1000 lies outside the aim's -100 .. 100 range, so an unaimed spike hashes
  // differently from one aimed at 0.
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()),
                                          rotate_dir_x.value_or(-1000), rotate_dir_y.value_or(-1000),
                                          can_cancel, flight ? flight->angle.raw() : std::int64_t{0}});
}

void CausticSpikeDefault::init() {
  ObjectState::init();
  // A later init must not record again: _tick has overwritten the hitbox positions by then, and
  // turned offsets would become the new base.
  if (offsets_recorded_) return;
  // By place among the state's hitboxes: the match renames hitboxes once the object is set up.
  for (std::size_t i = 0; i < SIDE_HITBOXES.size(); ++i) {
    // Stays -1 when no hitbox has the name; side_hitbox then returns null and _tick skips that
    // entry.
    side_index_[i] = -1;
    for (std::size_t k = 0; k < all_hitbox_nodes.size(); ++k) {
      if (all_hitbox_nodes[k]->get_name() != SIDE_HITBOXES[i]) continue;
      side_index_[i] = static_cast<std::int64_t>(k);
      start_offsets_[i] = {all_hitbox_nodes[k]->x, all_hitbox_nodes[k]->y};
    }
  }
  offsets_recorded_ = true;
}

sim::Hitbox* CausticSpikeDefault::side_hitbox(std::size_t i) const {
  const std::int64_t k = side_index_[i];
  return k >= 0 && static_cast<std::size_t>(k) < all_hitbox_nodes.size() ? all_hitbox_nodes[k] : nullptr;
}

sim::StateResult CausticSpikeDefault::_enter() {
  angle = host && host->get_facing_int() < 0 ? LEFT_ANGLE : Fixed::zero();
  return ObjectState::_enter();
}

sim::StateResult CausticSpikeDefault::_tick() {
  auto* spike = dynamic_cast<CausticSpike*>(host);
  if (!spike || spike->disabled || current_tick < 1) return std::nullopt;
  // With no aim, or an aim of (0, 0) that has no direction, the spike keeps its angle but still
  // places its hitboxes below.
  if (spike->rotate_dir_x && spike->rotate_dir_y &&
      (*spike->rotate_dir_x != 0 || *spike->rotate_dir_y != 0)) {
    const Fixed hundred = Fixed::from_int(100);
    const Fixed target = FixedMath::atan2(Fixed::from_int(*spike->rotate_dir_y) / hundred,
                                          Fixed::from_int(*spike->rotate_dir_x) / hundred);
    angle = FixedMath::lerp_string(angle, target, TURN_SHARE);
  }
  const std::int64_t facing = spike->get_facing_int();
  for (std::size_t i = 0; i < SIDE_HITBOXES.size(); ++i) {
    sim::Hitbox* box = side_hitbox(i);
    if (!box) continue;
    const sim::FixedVec2 at = FixedMath::rotate_vec(Fixed::from_int(start_offsets_[i].x),
                                                    Fixed::from_int(start_offsets_[i].y), angle);
    // The rotation works in screen space, while the stored x is relative to the facing: a rotated
    // x of 30 is stored as -30 when facing left.
    box->x = FixedMath::round(at.x) * facing;
    box->y = FixedMath::round(at.y);
  }
  spike->sprite_rotation = angle;
  return std::nullopt;
}

sim::StateResult CausticSpikeDefault::_frame_20() {
  if (auto* spike = dynamic_cast<CausticSpike*>(host)) spike->can_cancel = false;
  apply_custom_x_fric = true;
  apply_custom_y_fric = true;
  custom_x_fric = SETTLE_FRICTION;
  custom_y_fric = SETTLE_FRICTION;
  return std::nullopt;
}

sim::StateResult CausticSpikeDefault::_frame_38() {
  if (host) host->disable();
  return std::nullopt;
}

}  // namespace characters::mutant
