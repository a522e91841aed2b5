/*
 * Flies a projectile either in a straight line read from the spawn data or by forces that turn it
 * toward the opponent. _frame_0 gives a homing shot its first push; _tick then handles contacts,
 * the bounce and the lifetime before it hands over to fly_straight or fly_homing. A fizzle sets
 * hit_something, which keeps both flights from running afterwards. Straight flight moves the
 * position directly, while homing and bounces work through the host's velocity.
 */
#include "sim/projectile/DirProjectileDefault.h"

#include <optional>

#include "engine/Log.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/BaseObj.h"
#include "sim/projectile/BaseProjectile.h"

namespace sim {

namespace {

// The push of a homing start that is not along the data: forward with a slight downward part.
constexpr Fixed HOMING_START_DROP = Fixed::from_text("0.01");
constexpr Fixed BOUNCE_KEEP = Fixed::from_text("0.75");

// Takes a whole number or a text such as "0.5"; every other kind of value gives nothing, which
// makes the whole direction count as malformed.
std::optional<Fixed> decimal(const engine::Variant& v) {
  if (v.is_int()) return Fixed::from_int(v.as_int());
  if (v.is_string()) return Fixed::parse(v.as_string());
  return std::nullopt;
}

std::optional<FixedVec2> dir_of(const engine::Variant& data) {
  if (!data.is_dictionary() || !data.as_dictionary().has("dir")) return std::nullopt;
  const engine::Variant dir = data.as_dictionary().get("dir");
  if (!dir.is_dictionary()) return std::nullopt;
  const engine::Dictionary& d = dir.as_dictionary();
  std::optional<Fixed> x = d.has("x") ? decimal(d.get("x")) : std::nullopt;
  std::optional<Fixed> y = d.has("y") ? decimal(d.get("y")) : std::nullopt;
  if (!x || !y) return std::nullopt;
  return FixedVec2{*x, *y};
}

}  // namespace

FixedVec2 DirProjectileDefault::data_dir() {
  if (std::optional<FixedVec2> dir = dir_of(data)) return *dir;
  if (!dir_fault_logged_) {
    dir_fault_logged_ = true;
    engine::log_error(
        "DirProjectileDefault",
        get_name() + ": the data needs \"dir\" with decimal x and y, got " + data.to_display_string());
  }
  return {};
}

StateResult DirProjectileDefault::_frame_0() {
  ProjectileFlightState::_frame_0();
  // Cleared before data_dir can run below, so a new entry with bad data is logged again.
  dir_fault_logged_ = false;
  if (host && homing) {
    if (start_homing) {
      const FixedVec2 dir = data_dir();
      // The direction is not normalized here, unlike in fly_straight: (3, 4) at speed 15 pushes by
      // (45, 60).
      host->apply_force(dir.x * move_speed, dir.y * move_speed);
    } else {
      host->apply_force_relative(move_speed, HOMING_START_DROP);
    }
  }
  return std::nullopt;
}

StateResult DirProjectileDefault::_tick() {
  if (!host) return std::nullopt;
  const engine::Vector2i pos = host->get_pos();
  host->update_grounded();
  // A bounce needs fizzle_on_ground off; otherwise a ground contact after tick 1 ends the flight
  // here first.
  if ((fizzle_on_ground && current_tick > 1 && !hit_something && host->is_grounded()) || at_wall(pos.x)) {
    fizzle_and_drop_hurtbox();
  }
  const FixedVec2 vel = host->get_vel();
  // Keeps the last vertical speed that was not zero, so a host whose fall has already been stopped
  // on landing still has a speed to bounce with.
  if (!vel.y.is_zero()) last_y_vel = vel.y;
  if (host->is_grounded() && bounce_on_ground) {
    host->set_grounded(false);
    host->move_directly(0, -1);
    // Negative y is up, whatever the sign of the stored speed: a last speed of 8 leaves the ground
    // at -6.
    host->set_vel(vel.x, -(BOUNCE_KEEP * FixedMath::abs(last_y_vel)));
    --num_bounces;
    // With num_bounces at 2, the contacts count 1, 0, -1, so the third one fizzles.
    if (num_bounces < 0) fizzle();
  }
  // Strictly greater, where DefaultFireball ends on equality: a lifetime of 3 ends here on tick 4,
  // there on tick 3.
  if (current_tick > lifetime) {
    fizzle_and_drop_hurtbox();
  } else if (!hit_something) {
    if (homing) {
      fly_homing(vel);
    } else {
      fly_straight();
    }
  }
  return std::nullopt;
}

void DirProjectileDefault::fly_straight() {
  const FixedVec2 d = data_dir();
  const Fixed dx = relative_data_dir ? d.x * Fixed::from_int(host->get_facing_int()) : d.x;
  // Only the direction of the data matters, not its length: (3, 4) at speed 15 steps by (9, 12),
  // or by (-9, 12) when it is relative and the host faces left.
  const FixedVec2 step = FixedMath::normalized_vec_times(dx, d.y, move_speed);
  host->move_directly(step.x, step.y);
  if (BaseProjectile* shot = projectile()) {
    shot->sprite_rotation = FixedMath::vec_to_angle(d.x, d.y);
    shot->particles_rotation = shot->sprite_rotation;
  }
  host->set_facing(dx < Fixed::zero() ? -1 : 1);
}

void DirProjectileDefault::fly_homing(FixedVec2 vel) {
  BaseObj* opponent = host->get_opponent();
  if (!opponent) return;
  const engine::Vector2i from = host->get_hurtbox_center();
  const engine::Vector2i to = opponent->get_hurtbox_center();
  const FixedVec2 c = FixedMath::normalized_vec(vel.x, vel.y);
  const FixedVec2 g =
      FixedMath::normalized_vec(Fixed::from_int(to.x - from.x), Fixed::from_int(to.y - from.y));
  // The turn pushes along the difference between the wanted and the current heading. Flying along
  // (1, 0) with the target straight below, the difference is (-1, 1), and a turn speed of 3 gives
  // about (-2.12, 2.12).
  const FixedVec2 steer = FixedMath::normalized_vec_times(g.x - c.x, g.y - c.y, homing_turn_speed);
  const FixedVec2 thrust = FixedMath::vec_mul(c.x, c.y, homing_accel);
  if (!vel.x.is_zero()) host->set_facing(vel.x > Fixed::zero() ? 1 : -1);
  host->apply_force(thrust.x, thrust.y);
  host->apply_force(steer.x, steer.y);
  host->apply_forces();
  host->update_data();
  // Read again because the forces just applied have changed the velocity; the parameter still
  // holds the old one.
  FixedVec2 now = host->get_vel();
  if (FixedMath::vec_len(now.x, now.y) > max_homing_speed) {
    // The cap keeps the heading and shortens the length: (12, 16) under a cap of 10 becomes (6,
    // 8).
    now = FixedMath::normalized_vec_times(now.x, now.y, max_homing_speed);
    host->set_vel(now.x, now.y);
  }
  if (BaseProjectile* shot = projectile()) {
    // The x part is taken relative to the facing, so a shot flying level to the left while facing
    // left has the same angle as one flying level to the right.
    shot->sprite_rotation = FixedMath::vec_to_angle(now.x * Fixed::from_int(host->get_facing_int()), now.y);
  }
}

void DirProjectileDefault::_got_parried() {
  if (homing) fizzle();
}

void DirProjectileDefault::_on_hit_something(BaseObj& obj, ObjectHitbox& /*hitbox*/) {
  if (clash) count_hit(obj);
}

engine::Array DirProjectileDefault::flight_values() const {
  engine::Array values = ProjectileFlightState::flight_values();
  // The bounce count and the stored fall speed change during flight and decide later bounces, so
  // two clones that differ in them must not hash alike.
  values.push_back(num_bounces);
  values.push_back(last_y_vel.to_string());
  return values;
}

}  // namespace sim
