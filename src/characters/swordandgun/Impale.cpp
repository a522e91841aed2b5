/*
 * Drives the thrust and, with teleport set, the jump around the opponent. Tick 5 measures the lag
 * and aims; ticks 6 to 8 move to the target stored a tick earlier, and 6 and 7 aim again, so the
 * target follows a moving opponent. The per-tick step applies the motion and then holds the count
 * at 8 until the lag is spent.
 */
#include "characters/swordandgun/Impale.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::swordandgun {

using sim::FixedMath;

namespace {

Fixed centre_distance(const sim::BaseObj& a, const sim::BaseObj& b) {
  const engine::Vector2i p = a.get_hurtbox_center();
  const engine::Vector2i q = b.get_hurtbox_center();
  return FixedMath::vec_dist(Fixed::from_int(p.x), Fixed::from_int(p.y), Fixed::from_int(q.x),
                             Fixed::from_int(q.y));
}

}  // namespace

sim::StateResult Impale::_frame_0() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  // Behind the other objects through the thrust; a state's end draws him in the usual order.
  c->view.z_index = -2;
  lag_frames = 0;
  hit = false;
  c->apply_force(Fixed::from_int(c->get_opponent_dir() * 4), Fixed::zero());
  // The follow-up is fixed by the combo count as the thrust starts.
  for (sim::Hitbox* hitbox : all_hitbox_nodes)
    hitbox->followup_state = c->combo_count > 0 ? "ImpaleFollowupCombo" : "ImpaleFollowup";
  if (sim::BaseObj* cuts = c->live_object(c->cut_projectile)) cuts->disable();
  return std::nullopt;
}

void Impale::align(bool reverse) {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!other) return;
  dir = c->get_opponent_dir();
  const engine::Vector2i pos = other->get_pos();
  // With the opponent at x = 100 to his right, dir is 1 and the reverse aim is 100 + DIST, beyond
  // him. Without reverse, a cowboy facing left is aimed to the opponent's right, so he ends up
  // facing him.
  tp_pos_x = pos.x + DIST * (reverse ? dir : -c->get_facing_int());
  tp_pos_y = pos.y;
  tp_vel_x = other->get_vel().x;
  tp_vel_y = other->get_vel().y;
}

void Impale::take_target() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return;
  c->set_vel(tp_vel_x, tp_vel_y);
  c->set_pos(tp_pos_x, tp_pos_y);
}

sim::StateResult Impale::_frame_5() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  sim::Fighter* other = c ? c->opponent() : nullptr;
  if (!teleport || !other) return std::nullopt;
  const Fixed d = centre_distance(*c, *other);
  // By the distances in the header, 300 px gives (300 - 200) / 20 = 5 ticks, and 400 px gives 10,
  // cut to max_lag_frames.
  if (d > MIN_LAG_DIST)
    lag_frames =
        std::min<std::int64_t>(FixedMath::round(EXTRA_FRAME_PER_PIXEL * (d - MIN_LAG_DIST)), max_lag_frames);
  c->colliding_with_opponent = false;
  align(true);
  return std::nullopt;
}

sim::StateResult Impale::_frame_6() {
  if (!teleport) return std::nullopt;
  take_target();
  align(true);
  return std::nullopt;
}

sim::StateResult Impale::_frame_7() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!teleport || !c) return std::nullopt;
  // The facing must be set before align(false), which picks its side from it.
  c->set_facing(-dir);
  take_target();
  align(false);
  return std::nullopt;
}

sim::StateResult Impale::_frame_8() {
  if (teleport) take_target();
  return std::nullopt;
}

sim::StateResult Impale::_frame_12() {
  if (Cowboy* c = dynamic_cast<Cowboy*>(fighter())) c->end_projectile_invulnerability();
  return std::nullopt;
}

sim::StateResult Impale::_tick() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  c->apply_fric();
  // A teleporting thrust that has hit hangs without gravity.
  if (!(teleport && hit)) c->apply_grav();
  c->apply_forces();
  // A lag of 5 puts the count back to 8 on five ticks, delaying the later steps.
  if (current_tick >= 8 && lag_frames > 0) {
    --lag_frames;
    current_tick = 8;
  }
  return std::nullopt;
}

void Impale::_on_hit_something(sim::BaseObj& obj, sim::ObjectHitbox& hitbox) {
  hit = true;
  if (Cowboy* c = dynamic_cast<Cowboy*>(fighter()); c && c->actions == 1)
    c->unlock_achievement("ACH_TELEPORTS_BEHIND_YOU", true);
  CharacterState::_on_hit_something(obj, hitbox);
}

}  // namespace characters::swordandgun
