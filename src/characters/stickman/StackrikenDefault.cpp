/*
 * Flies the merged projectile for its host, a Stackriken. _frame_1 stores the owner's position on
 * the host and applies the starting push, move then pulls toward that stored point, and _tick lets
 * the base tick run before it rescales boxes, damage and knockback by age. The sizes as set up are
 * kept on the state, so each tick scales from them and not from its own last result.
 */
#include "characters/stickman/StackrikenDefault.h"

#include <algorithm>

#include "characters/stickman/Stackriken.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"

namespace characters::stickman {

sim::StateResult StackrikenDefault::_frame_1() {
  auto* stackriken = dynamic_cast<Stackriken*>(host);
  // A refresh_amount that has left its starting value skips the setup, so the return point and the
  // push are not applied a second time.
  if (!stackriken || stackriken->refresh_amount != REFRESH_AMOUNT) return std::nullopt;
  if (const sim::BaseObj* owner = stackriken->get_fighter()) {
    stackriken->return_x = owner->get_pos().x;
    stackriken->return_y = owner->get_pos().y;
  }
  stackriken->apply_force(stackriken->force_x, stackriken->force_y);
  return std::nullopt;
}

void StackrikenDefault::move() {
  auto* stackriken = dynamic_cast<Stackriken*>(host);
  // The return point stays empty when _frame_1 found no owner, and then there is no pull.
  if (!stackriken || !stackriken->return_x || !stackriken->return_y) return;
  const engine::Vector2i pos = stackriken->get_pos();
  const sim::FixedVec2 pull =
      sim::FixedMath::normalized_vec_times(Fixed::from_int(*stackriken->return_x - pos.x),
                                           Fixed::from_int(*stackriken->return_y - pos.y), HOMING_FORCE);
  stackriken->apply_force(pull.x, pull.y);
}

sim::StateResult StackrikenDefault::_tick() {
  auto* stackriken = dynamic_cast<Stackriken*>(host);
  if (!stackriken || stackriken->disabled) return std::nullopt;
  sim::Hitbox* hitbox = all_hitbox_nodes.empty() ? nullptr : all_hitbox_nodes.front();
  // Width 0 means not read yet. The sizes must be taken before the scaling below overwrites them.
  if (hitbox && hitbox_width == 0) {
    hitbox_width = hitbox->width;
    hitbox_height = hitbox->height;
    hitbox_damage = hitbox->damage;
    if (stackriken->hurtbox) {
      hurtbox_width = stackriken->hurtbox->width;
      hurtbox_height = stackriken->hurtbox->height;
    }
  }
  DefaultFireball::_tick();
  if (stackriken->disabled) return std::nullopt;
  // Age counts from the end of the grace period, and span is at least 1 so the division holds. If
  // the grace were 10, lifetime 50 and MIN_RATIO 0.5, tick 30 would give t 20, span 40 and ratio
  // 0.5 + 0.5 * 0.5 = 0.75. A longer lifetime raises the ratio again.
  const std::int64_t t = std::max<std::int64_t>(current_tick - GRACE_PERIOD, 0);
  const Fixed span = Fixed::from_int(std::max<std::int64_t>(lifetime - GRACE_PERIOD, 1));
  const Fixed ratio = std::max(
      MIN_RATIO + (Fixed::one() - Fixed::from_int(t) / span) * (Fixed::one() - MIN_RATIO), MIN_RATIO);
  if (hitbox) {
    hitbox->width = (Fixed::from_int(hitbox_width) * ratio).to_int_round();
    hitbox->height = (Fixed::from_int(hitbox_height) * ratio).to_int_round();
    const sim::FixedVec2 vel = stackriken->get_vel();
    // A projectile at rest has no direction, so the hitbox keeps its last one.
    if (!vel.x.is_zero() || !vel.y.is_zero()) {
      const sim::FixedVec2 dir = sim::FixedMath::normalized_vec(vel.x, vel.y);
      hitbox->dir_x = dir.x * Fixed::from_int(stackriken->get_facing_int());
      hitbox->dir_y = dir.y;
    }
    hitbox->knockback = sim::FixedMath::vec_len(vel.x, vel.y) / Fixed::from_int(2);
    // Whole-number division drops damage in steps: with a step of 5 ticks, t 12 costs 2 points. It
    // stops at 0.
    hitbox->damage = std::max<std::int64_t>(hitbox_damage - t / FRAMES_PER_DAMAGE_LOSS, 0);
  }
  if (stackriken->hurtbox && hurtbox_width > 0) {
    stackriken->hurtbox->width = (Fixed::from_int(hurtbox_width) * ratio).to_int_round();
    stackriken->hurtbox->height = (Fixed::from_int(hurtbox_height) * ratio).to_int_round();
  }
  stackriken->sprite_rotation += sim::FixedMath::deg2rad(SPIN_DEGREES);
  stackriken->apply_forces_no_limit();
  return std::nullopt;
}

void StackrikenDefault::on_got_blocked() {
  DefaultFireball::on_got_blocked();
  if (--block_hits <= 0) fizzle();
}

void StackrikenDefault::fizzle() {
  // The particle needs a live host, so it comes before the base fizzle.
  if (host && !host->disabled)
    host->spawn_particle_effect(NinjaConstants::SUMMON_PARTICLE,
                                {Fixed::from_int(host->get_pos().x), Fixed::from_int(host->get_pos().y)});
  DefaultFireball::fizzle();
}

engine::Array StackrikenDefault::flight_values() const {
  engine::Array values = DefaultFireball::flight_values();
  for (std::int64_t v :
       {hitbox_width, hitbox_height, hitbox_damage, hurtbox_width, hurtbox_height, block_hits})
    values.push_back(v);
  return values;
}

}  // namespace characters::stickman
