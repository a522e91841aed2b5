/*
 * Reads the aim and follow-up on entry, records the start point at frame 0, dashes at frame 5, and
 * at frame 6 spreads the hitboxes and either chains or ends with a small push. The aim and start
 * point live in the Ninja's fields, so the later frames read them from there. get_next_attack()
 * drives the branches, and its answer can change during a combo once something is hit.
 */
#include "characters/stickman/QuickSlash.h"

#include <algorithm>

#include "characters/stickman/Ninja.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::stickman {

// Up is negative y, so an airborne host less than the snap distance above y 0 still counts as near
// the ground.
bool QuickSlash::near_ground() const { return host->get_pos().y > -BUFFER_ATTACK_GROUND_SNAP_DISTANCE; }

std::string QuickSlash::get_next_attack() const {
  if (!started_in_neutral && !hit_anything) return {};
  const bool grounded = near_ground();
  switch (attack) {
    case 1:
      return grounded ? "GroundedPunchQS" : "AirUpwardPunchQS";
    case 2:
      return grounded ? "GroundedSweepQS" : "AirAttackQS";
    case 3:
      return grounded ? "NunChukHeavyQS" : "NunChukSpinQS";
    default:
      return {};
  }
}

sim::StateResult QuickSlash::_enter() {
  // Clears the offsets that _frame_6 of an earlier slash left spread along its path.
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->x = 0;
    hitbox->y = 0;
  }
  attack = 0;
  Fixed dx = Fixed::from_int(host->get_facing_int()), dy;
  const engine::Variant chosen =
      data.is_dictionary() ? data.as_dictionary().get("Attack") : engine::Variant();
  // The choice arrives as a plain number or as a dictionary with an "id"; both are held to 0..3,
  // and 0 means no follow-up.
  if (chosen.is_int()) attack = std::clamp<std::int64_t>(chosen.as_int(), 0, 3);
  if (chosen.is_dictionary() && chosen.as_dictionary().get("id").is_int())
    attack = std::clamp<std::int64_t>(chosen.as_dictionary().get("id").as_int(), 0, 3);
  const engine::Variant dir =
      data.is_dictionary() ? data.as_dictionary().get("Direction") : engine::Variant();
  if (dir.is_dictionary() && dir.as_dictionary().get("x").is_int() && dir.as_dictionary().get("y").is_int()) {
    // The aim of -100..100 becomes -1..1 in world directions, not mirrored by facing: x -50 gives
    // -0.5. Without a valid aim the dash goes straight along the facing.
    dx = Fixed::from_int(std::clamp<std::int64_t>(dir.as_dictionary().get("x").as_int(), -100, 100)) /
         Fixed::from_int(100);
    dy = Fixed::from_int(std::clamp<std::int64_t>(dir.as_dictionary().get("y").as_int(), -100, 100)) /
         Fixed::from_int(100);
  }
  host->reset_momentum();
  // The vertical push is 5 per unit of aim against 20 sideways, so aim (1, -1) gives (20, -5).
  host->apply_force(dx * Fixed::from_int(20), dy * Fixed::from_int(10) / Fixed::from_int(2));
  if (Ninja* n = ninja_owner(*host)) {
    n->quick_slash_move_dir_x = dx;
    n->quick_slash_move_dir_y = dy;
  }
  return SuperMove::_enter();
}

sim::StateResult QuickSlash::_frame_0() {
  // Must be set before get_next_attack() is asked below, since that method reads it.
  started_in_neutral = host->combo_count <= 0;
  host->set_grounded(false);
  if (Ninja* n = ninja_owner(*host)) {
    n->quick_slash_start_pos_x = host->get_pos().x;
    n->quick_slash_start_pos_y = host->get_pos().y;
  }
  // A follow-up from neutral skips a tick here, and _tick jumps from 2 to 3, which shortens the
  // startup.
  if (!get_next_attack().empty() && started_in_neutral) ++current_tick;
  return std::nullopt;
}

sim::StateResult QuickSlash::_frame_4() {
  if (const sim::Fighter* f = fighter(); f && f->initiative) host->start_invulnerability();
  return std::nullopt;
}

sim::StateResult QuickSlash::_frame_5() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  const engine::Vector2i before = n->get_pos();
  // Normalising makes a weak aim travel the full distance: (0.3, 0.4) becomes (0.6, 0.8), or (72,
  // 96) over 120 units.
  const sim::FixedVec2 step = sim::FixedMath::normalized_vec_times(
      n->quick_slash_move_dir_x, n->quick_slash_move_dir_y, Fixed::from_int(MOVE_DISTANCE));
  n->move_directly(step.x, step.y);
  n->update_data();
  const engine::Vector2i after = n->get_pos();
  // The effect points along the movement really made, taken from the positions before and after,
  // and not along the aim.
  n->spawn_particle_effect(
      "res://characters/stickman/QuickSlashEffect",
      {Fixed::from_int(n->quick_slash_start_pos_x), Fixed::from_int(n->quick_slash_start_pos_y - 13)},
      sim::FixedMath::normalized_vec(Fixed::from_int(after.x - before.x),
                                     Fixed::from_int(after.y - before.y)));
  return std::nullopt;
}

sim::StateResult QuickSlash::_frame_6() {
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  const engine::Vector2i pos = n->get_pos();
  const std::int64_t count = static_cast<std::int64_t>(all_hitbox_nodes.size());
  for (std::int64_t i = 0; i < count; ++i) {
    // With 4 hitboxes t is 0, 0.25, 0.5 and 0.75, so the first sits at the start and none on the
    // ninja.
    const Fixed t = Fixed::from_int(i) / Fixed::from_int(std::max<std::int64_t>(count, 1));
    const Fixed px =
        Fixed::from_int(n->quick_slash_start_pos_x) + Fixed::from_int(pos.x - n->quick_slash_start_pos_x) * t;
    const Fixed py =
        Fixed::from_int(n->quick_slash_start_pos_y) + Fixed::from_int(pos.y - n->quick_slash_start_pos_y) * t;
    // Offsets are relative to the ninja and flipped by facing: a dash from 0 to 120 puts hitbox 1
    // of 4 at 30 - 120 = -90, and the mirrored dash gives -90 too.
    all_hitbox_nodes[static_cast<std::size_t>(i)]->x =
        ((px - Fixed::from_int(pos.x)) * Fixed::from_int(n->get_facing_int())).to_int_round();
    all_hitbox_nodes[static_cast<std::size_t>(i)]->y = (py - Fixed::from_int(pos.y)).to_int_round() - 16;
  }
  const std::string next = get_next_attack();
  if (next.empty()) {
    n->reset_momentum();
    n->apply_force(n->quick_slash_move_dir_x, n->quick_slash_move_dir_y - Fixed::one());
  } else if (started_in_neutral) {
    // Only a neutral slash chains here; in a combo _on_hit_something makes the switch.
    switch_to_followup();
  }
  n->end_invulnerability();
  return std::nullopt;
}

void QuickSlash::switch_to_followup() {
  const std::string next = get_next_attack();
  if (next.empty()) return;
  // Kept before set_vel changes it, so the ground case scales the original speed: 20 becomes 5 in
  // the air and 7 on the ground.
  const sim::FixedVec2 vel{host->chara.get_vel_x(), host->chara.get_vel_y()};
  host->set_vel(vel.x * Fixed::from_text("0.25"), vel.y * Fixed::from_text("0.5"));
  queue_state_change(next);
  if (near_ground()) {
    host->move_directly(std::int64_t{0}, BUFFER_ATTACK_GROUND_SNAP_DISTANCE);
    host->set_grounded(true);
    host->set_vel(vel.x * Fixed::from_text("0.35"), Fixed::zero());
  }
}

sim::StateResult QuickSlash::_tick() {
  const bool followup = !get_next_attack().empty();
  if (followup && current_tick == 2) current_tick = 3;
  if (current_tick > 6 && !followup && host->is_grounded()) {
    queue_state_change("Landing", engine::Variant(landing_lag));
  }
  host->apply_grav();
  host->apply_forces_no_limit();
  return std::nullopt;
}

void QuickSlash::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  SuperMove::_on_hit_something(obj, hitbox);
  // A slash from neutral is left out because frame 6 already chains it, hit or not.
  if (!started_in_neutral && !get_next_attack().empty()) switch_to_followup();
}

bool QuickSlash::can_hit_cancel() const {
  // Choosing a follow-up rules out a hit cancel.
  if (attack != 0) return false;
  const sim::Fighter* f = fighter();
  const sim::Fighter* other = f ? f->opponent() : nullptr;
  return f && (f->combo_count > 1 || (other && !other->is_grounded()));
}

}  // namespace characters::stickman
