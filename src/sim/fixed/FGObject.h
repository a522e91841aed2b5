#pragma once
// The physics body of a simulated object: a whole-number position with a sub-unit remainder, a
// fixed-point velocity, a pending force, facing, the grounded flag and pushback. A plain value: copying it
// (or copy_to) copies every bit of state that later steps depend on, and get_data shows all of it.
//
// Rules of the body:
// - Motion keeps a remainder in (-1, 1) per axis: a displacement is added to the remainder and its whole
//   part (cut toward zero) moves the position, so speeds below one unit a tick still move the body over
//   time, and mirrored motions stay mirrored. Placing a body clears the remainder of that axis.
// - The floor is y = 0 and y grows downward. After every change of position the body is put back on the
//   floor when it went below it; landing that way also drops any downward (positive) vertical speed.
// - Snapping to the ground (on by default): while it is on and the body is grounded, apply_forces and
//   apply_forces_no_limit finish with the body on the floor unless it is moving upward, so a grounded body
//   never drifts off the floor. Held bodies switch it off.
// - Pushback is a horizontal speed stored apart from the velocity. apply_pushback(dir) moves the body by
//   pushback * dir (negative pushback with dir toward the opponent moves away from it), then keeps
//   PUSHBACK_RETAIN of it; once its size falls below PUSHBACK_MIN it is zero.
// - Gravity never speeds a body beyond the max fall speed, but a body already falling faster (a spike)
//   keeps its speed.

#include <cstdint>
#include <string_view>

#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"

namespace sim {

class FGObject {
 public:
  static constexpr Fixed PUSHBACK_RETAIN = Fixed::from_text("0.8");
  static constexpr Fixed PUSHBACK_MIN = Fixed::from_text("0.1");

  // Side of the object (1 or 2), set at initialisation.
  std::int64_t id = 1;

  // Settings, in effect for every later step.
  void set_gravity(Fixed v) { gravity_ = v; }
  void set_ground_friction(Fixed v) { ground_friction_ = v; }
  void set_air_friction(Fixed v) { air_friction_ = v; }
  void set_max_ground_speed(Fixed v) { max_ground_speed_ = v; }
  void set_max_air_speed(Fixed v) { max_air_speed_ = v; }
  void set_max_fall_speed(Fixed v) { max_fall_speed_ = v; }
  void set_gravity_modifier(Fixed v) { gravity_modifier_ = v; }
  Fixed get_gravity() const { return gravity_; }
  Fixed get_ground_friction() const { return ground_friction_; }
  Fixed get_air_friction() const { return air_friction_; }
  Fixed get_max_ground_speed() const { return max_ground_speed_; }
  Fixed get_max_air_speed() const { return max_air_speed_; }
  Fixed get_max_fall_speed() const { return max_fall_speed_; }
  Fixed get_gravity_modifier() const { return gravity_modifier_; }

  // Placing. The decimal form keeps the fractional part as the remainder.
  void set_position(std::int64_t x, std::int64_t y);
  void set_position_str(Fixed x, Fixed y);
  void set_x(std::int64_t x);
  void set_y(std::int64_t y);
  void set_vel(Fixed x, Fixed y);

  // Forces: added to the pending force, which the next apply_forces* adds to the velocity. The relative
  // forms take x along the facing.
  void apply_force(std::int64_t x, std::int64_t y);
  void apply_force_str(Fixed x, Fixed y);
  void apply_force_relative(std::int64_t x, std::int64_t y);
  void apply_force_relative_str(Fixed x, Fixed y);

  // Displacements at once.
  void move_directly(std::int64_t x, std::int64_t y);
  void move_directly_str(Fixed x, Fixed y);
  void move_directly_relative(std::int64_t x, std::int64_t y);
  void move_directly_relative_str(Fixed x, Fixed y);

  // Integration: velocity += pending force (then, for apply_forces, the horizontal speed is capped by the
  // max ground or air speed), position += velocity.
  void apply_forces();
  void apply_forces_no_limit();

  void apply_grav();
  void apply_grav_custom(Fixed gravity, Fixed max_fall_speed);
  // Slows the horizontal velocity toward zero (never past it) by the ground or air friction.
  void apply_fric();
  // Slow one axis toward zero by amount; a negative amount does nothing.
  void apply_x_fric(Fixed amount);
  void apply_y_fric(Fixed amount);
  void reset_momentum();

  // 1 right, -1 left; anything else counts as right.
  void set_facing(std::int64_t facing);
  // {"Right": 1} or {"Left": -1}: callers read the first key.
  engine::Dictionary get_facing() const;
  std::int64_t get_facing_int() const { return facing_; }

  bool is_grounded() const { return grounded_; }
  void set_grounded(bool grounded) { grounded_ = grounded; }
  // On the floor (y >= 0) is grounded.
  void update_grounded();
  void set_snap_to_ground(bool snap) { snap_to_ground_ = snap; }
  bool get_snap_to_ground() const { return snap_to_ground_; }

  // Negative for away from the opponent; accumulates.
  void add_pushback(Fixed amount);
  // dir: the side of the opponent (-1, 0 or 1; other values count by their sign).
  void apply_pushback(std::int64_t dir);
  void reset_pushback() { pushback_ = Fixed::zero(); }
  Fixed get_pushback() const { return pushback_; }

  // Horizontal velocity rounded to the nearest whole number, halves away from zero.
  std::int64_t get_x_vel_int() const { return vel_x_.to_int_round(); }

  // Typed reads of the live body (objects read their snapshot instead).
  std::int64_t get_x() const { return x_; }
  std::int64_t get_y() const { return y_; }
  Fixed get_vel_x() const { return vel_x_; }
  Fixed get_vel_y() const { return vel_y_; }

  // Makes other an exact copy of this body.
  void copy_to(FGObject& other) const { other = *this; }

  // A new dictionary on every call: {"object_data": {"position_x": int, "position_y": int, "vel_x": text,
  // "vel_y": text, then the rest of the state: remainders, pending force, pushback, flags, facing, id and
  // the settings}}.
  engine::Dictionary get_data() const;
  static constexpr std::string_view OBJECT_DATA_KEY = "object_data";
  // value_hash of get_data()'s "object_data", without building it: the turn-line hash takes it for
  // every object.
  std::uint32_t object_data_hash() const;

  friend bool operator==(const FGObject&, const FGObject&) = default;

 private:
  // Hands each field of "object_data" to visit(key, value), in the order get_data keeps them.
  template <typename Visit>
  void each_data_field(Visit&& visit) const;
  void displace(Fixed dx, Fixed dy);
  void stay_above_floor();
  void integrate(bool limit);
  Fixed relative_x(Fixed x) const { return facing_ < 0 ? -x : x; }

  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  Fixed sub_x_;
  Fixed sub_y_;
  Fixed vel_x_;
  Fixed vel_y_;
  Fixed force_x_;
  Fixed force_y_;
  Fixed pushback_;
  std::int64_t facing_ = 1;
  bool grounded_ = true;
  bool snap_to_ground_ = true;

  Fixed gravity_ = Fixed::from_text("0.8");
  Fixed ground_friction_ = Fixed::from_text("2.5");
  Fixed air_friction_ = Fixed::from_text("0.2");
  Fixed max_ground_speed_ = Fixed::from_int(15);
  Fixed max_air_speed_ = Fixed::from_int(10);
  Fixed max_fall_speed_ = Fixed::from_int(15);
  Fixed gravity_modifier_ = Fixed::one();
};

}  // namespace sim
