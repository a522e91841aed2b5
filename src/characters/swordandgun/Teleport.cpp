/*
 * Plays every teleport variant on one timeline. _frame_0 takes the direction and sets the recovery
 * and stalls, _tick holds the timeline at 0 while a stall lasts, and the later frame methods open
 * protection, jump, correct the landing and close protection again. The flags shift, from_stance
 * and foresight, together with super_level, decide which steps apply. _exit repeats the clean-up,
 * so a teleport cut short does not leave the cowboy protected or without collision.
 */
#include "characters/swordandgun/Teleport.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"
#include "sim/states/MoveDataPart.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

Cowboy* Teleport::cowboy() const { return dynamic_cast<Cowboy*>(fighter()); }

sim::StateResult Teleport::_enter() {
  Cowboy* c = cowboy();
  if (!c || !shift) return std::nullopt;
  // Only a shift gets this far. The input buffered here is used by _frame_5 straight after the
  // jump.
  c->load_last_input_into_buffer();
  const sim::StateInterface* before = c->previous_state();
  const std::string name = before ? before->get_name() : std::string();
  // Coming out of a lasso pull or reel, the opponent is put in "Grabbed" and stays held until
  // _exit releases him.
  if (sim::Fighter* other = c->opponent(); other && (name == "LassoPull" || name == "LassoReel"))
    other->change_state("Grabbed");
  return std::nullopt;
}

sim::StateResult Teleport::_frame_0() {
  Cowboy* c = cowboy();
  if (!c) return std::nullopt;
  dir_x = sim::data_part(data, "x");
  dir_y = sim::data_part(data, "y");
  // The stance's stored direction replaces this move's own data.
  if (from_stance) {
    warp_stall_frames = 1;
    dir_x = std::clamp<std::int64_t>(c->stance_teleport_x, -100, 100);
    dir_y = std::clamp<std::int64_t>(c->stance_teleport_y, -100, 100);
  }
  starting_dir = c->get_opponent_dir();
  // This is a starting value: foresight replaces it with 7, a super with 11 or 8, and a plain
  // teleport adds its extra_frames.
  iasa_at = get_name() == "SpotDodge" ? 10 : 9;
  backwards_stall_frames = 0;
  if (!shift) c->start_throw_invulnerability();
  const FixedVec2 scaled = xy_to_dir(Fixed::from_int(dir_x), Fixed::from_int(dir_y));
  in_place = FixedMath::vec_len(scaled.x, scaled.y) < IN_PLACE_LENGTH;
  x_dist = FixedMath::abs(scaled.x);
  next_state_on_hold_on_opponent_turn = false;
  forward = false;
  if (super_level > 0) {
    c->ex_effect(0);
    if (c->combo_count <= 0) {
      if (sim::BaseObj* cuts = c->live_object(c->cut_projectile)) cuts->disable();
    }
  }
  // Foresight returns before the super branch, so a foresight teleport with a super level still
  // gets 7.
  if (foresight) {
    iasa_at = 7;
    warp_stall_frames = 0;
    return std::nullopt;
  }
  if (super_level > 0) {
    iasa_at = c->combo_count <= 0 ? 11 : 8;
    backwards_stall_frames = 2;
    return std::nullopt;
  }
  const sim::Fighter* other = c->opponent();
  const auto* their_move = other ? dynamic_cast<const sim::CharacterState*>(other->current_state()) : nullptr;
  // The opponent's own state decides this, not combo_count, which the super branch and later
  // frames use.
  const bool comboing =
      their_move && their_move->busy_interrupt_type == sim::CharacterState::BusyInterrupt::Hurt;
  // A purely vertical jump has x zero and counts as not backward, although its sign differs from
  // the facing.
  const bool backward = FixedMath::sign(scaled.x) != c->get_facing_int() && !scaled.x.is_zero();
  if (x_dist > BACKWARD_MIN_DIST && backward) {
    backwards_stall_frames = BACKWARDS_STALL_FRAMES;
    if (!comboing) backwards_stall_frames += BACKWARDS_STALL_FRAMES_NEUTRAL_EXTRA;
  }
  forward = !backward && !in_place;
  if (!comboing && scaled.y < UPWARD_AIM) backwards_stall_frames += UPWARDS_STALL_FRAMES_NEUTRAL_EXTRA;
  const Fixed per = backward ? EXTRA_FRAME_PER_BACKWARDS : EXTRA_FRAME_PER;
  // Longer horizontal jumps recover later. Were per 0.25, a horizontal part of 0.5 would add 2
  // ticks.
  extra_frames = FixedMath::round(FixedMath::abs(scaled.x) / per) + (comboing ? EXTRA_FRAME_IN_COMBOS : 0);
  iasa_at += extra_frames;
  return std::nullopt;
}

sim::StateResult Teleport::_frame_3() {
  if (Cowboy* c = cowboy(); c && from_stance) {
    c->start_invulnerability();
    c->start_projectile_invulnerability();
  }
  return std::nullopt;
}

sim::StateResult Teleport::_frame_4() {
  Cowboy* c = cowboy();
  if (!c) return std::nullopt;
  c->end_throw_invulnerability();
  // Only a teleport on the spot gains full invulnerability here; the others are covered against
  // projectiles alone.
  if (in_place && !foresight && !shift) c->start_invulnerability();
  c->start_projectile_invulnerability();
  c->colliding_with_opponent = false;
  return std::nullopt;
}

sim::StateResult Teleport::_frame_5() {
  Cowboy* c = cowboy();
  if (!c) return std::nullopt;
  FixedVec2 step = xy_to_dir(Fixed::from_int(dir_x), Fixed::from_int(dir_y), MOVE_DIST);
  // The jump goes to the after-image instead of along the input, and uses the image up.
  if (foresight) {
    if (sim::BaseObj* image = c->after_image()) {
      const engine::Vector2i local = c->obj_local_pos(*image);
      step = {Fixed::from_int(local.x), Fixed::from_int(local.y)};
      image->disable();
      c->after_image_object.clear();
    }
  }
  c->move_directly(step.x, step.y);
  // Vertical speed is dropped before the new force is applied, so an earlier fall or rise does not
  // add to it.
  if (!shift) c->set_vel(c->get_vel().x, Fixed::zero());
  FixedVec2 force = xy_to_dir(Fixed::from_int(dir_x), Fixed::from_int(dir_y), MOMENTUM_FORCE);
  if (force.y < Fixed::zero()) force.y = force.y * (c->combo_count <= 0 ? UP_FORCE_NEUTRAL : UP_FORCE_COMBO);
  // Super and foresight teleports earn nothing here, because _frame_0 returns before setting
  // forward for them.
  if (forward && c->combo_count <= 0)
    c->gain_super_meter(FixedMath::round(Fixed::from_int(FORWARD_SUPER) * x_dist));
  c->apply_force(force.x, force.y);
  c->update_data();
  if (shift) c->use_buffer();
  return std::nullopt;
}

sim::StateResult Teleport::_frame_6() {
  Cowboy* c = cowboy();
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!c || !other) return std::nullopt;
  next_state_on_hold_on_opponent_turn = true;
  const bool plain = c->combo_count <= 0 && super_level <= 0 && !foresight && !in_place;
  // A changed opponent direction since _frame_0 means the jump passed through him.
  if (plain && c->get_opponent_dir() != starting_dir) {
    iasa_at += CROSS_THROUGH_RECOVERY;
    const engine::Vector2i mine = c->get_pos();
    const engine::Vector2i theirs = other->get_pos();
    if (std::abs(theirs.x - mine.x) > MAX_CROSS_THROUGH_DIST) {
      // With the opponent at 100 and the cowboy landing at 180, the direction is -1 and he is put
      // at 100 + 32 = 132.
      c->set_pos(theirs.x + MAX_CROSS_THROUGH_DIST * -c->get_opponent_dir(), mine.y);
      c->set_vel(c->get_vel().x * CROSS_THROUGH_VEL, c->get_vel().y);
      c->update_data();
    }
  }
  c->update_facing();
  return std::nullopt;
}

sim::StateResult Teleport::_frame_7() {
  if (Cowboy* c = cowboy()) {
    c->end_invulnerability();
    c->end_projectile_invulnerability();
    c->colliding_with_opponent = true;
  }
  return std::nullopt;
}

sim::StateResult Teleport::_tick() {
  Cowboy* c = cowboy();
  if (!c) return std::nullopt;
  if (from_stance && current_tick == 0) current_tick = 4;
  // Both counters run down in the same tick, so stalls of 4 and 1 hold for 4 ticks, not 5. They
  // also override the stance's skip to tick 4 above.
  if (backwards_stall_frames > 0) {
    current_tick = 0;
    --backwards_stall_frames;
  }
  if (warp_stall_frames > 0) {
    current_tick = 0;
    --warp_stall_frames;
  }
  c->apply_fric();
  c->apply_grav();
  c->apply_forces();
  c->set_grounded(c->get_pos().y == 0);
  return std::nullopt;
}

void Teleport::_exit() {
  Cowboy* c = cowboy();
  if (!c) return;
  c->end_invulnerability();
  c->end_projectile_invulnerability();
  c->end_throw_invulnerability();
  c->colliding_with_opponent = true;
  if (!shift) return;
  // A shift out of a lasso follow-up took the opponent along held; he is let go as it ends.
  if (sim::BaseObj* lasso = c->live_object(c->lasso_projectile)) lasso->disable();
  // The handle is cleared even when the lasso is already gone.
  c->lasso_projectile.clear();
  c->release_opponent();
  c->shift();
  c->update_data();
  c->update_facing();
}

bool Teleport::is_usable() const {
  const Cowboy* c = cowboy();
  if (!c) return false;
  // Without an after-image there is nowhere for _frame_5 to jump to.
  if (foresight && !c->after_image()) return false;
  return SuperMove::is_usable() && c->current_state_name() != "WhiffInstantCancel";
}

}  // namespace characters::swordandgun
