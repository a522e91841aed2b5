/*
 * Moves one body in fixed-point steps. Forces wait in a pending pair until integrate adds them to
 * the velocity and moves the body by the result; gravity and friction change the velocity alone,
 * so they reach the position at a later step. Steps, direct moves and pushback share displace,
 * which carries fractions and ends with the floor check. No motion here updates the grounded flag,
 * yet the speed cap, friction and snapping read it, so callers refresh it with update_grounded or
 * set_grounded.
 */
#include "sim/fixed/FGObject.h"

#include "engine/ValueHash.h"

namespace sim {

namespace {

// Moves v toward zero by amount without passing it.
Fixed toward_zero(Fixed v, Fixed amount) {
  if (amount.raw() <= 0) return v;
  // With v 1 and amount 2.5 the difference is -1.5, past zero, so the result is zero.
  if (v.raw() > 0) return v - amount > Fixed::zero() ? v - amount : Fixed::zero();
  if (v.raw() < 0) return v + amount < Fixed::zero() ? v + amount : Fixed::zero();
  return v;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  // A sum overflows only when both operands have the same sign, so the sign of a tells which bound
  // was passed.
  if (__builtin_add_overflow(a, b, &r)) return a < 0 ? INT64_MIN : INT64_MAX;
  return r;
}

// Splits a decimal position into its whole part (cut toward zero) and the remainder.
void split(Fixed v, std::int64_t& whole, Fixed& rest) {
  // -1.25 gives -1 and -0.25, the mirror of 1.25; rounding down would give -2 and 0.75.
  whole = v.to_int_trunc();
  rest = v - Fixed::from_int(whole);
}

}  // namespace

void FGObject::set_position(std::int64_t x, std::int64_t y) {
  x_ = x;
  y_ = y;
  sub_x_ = sub_y_ = Fixed::zero();
  stay_above_floor();
}

void FGObject::set_position_str(Fixed x, Fixed y) {
  split(x, x_, sub_x_);
  split(y, y_, sub_y_);
  stay_above_floor();
}

void FGObject::set_x(std::int64_t x) {
  x_ = x;
  sub_x_ = Fixed::zero();
}

void FGObject::set_y(std::int64_t y) {
  y_ = y;
  sub_y_ = Fixed::zero();
  stay_above_floor();
}

void FGObject::set_vel(Fixed x, Fixed y) {
  vel_x_ = x;
  vel_y_ = y;
}

void FGObject::apply_force(std::int64_t x, std::int64_t y) {
  apply_force_str(Fixed::from_int(x), Fixed::from_int(y));
}

void FGObject::apply_force_str(Fixed x, Fixed y) {
  force_x_ += x;
  force_y_ += y;
}

void FGObject::apply_force_relative(std::int64_t x, std::int64_t y) {
  // The facing is read now, so turning around before the next step does not turn a force already
  // pending.
  apply_force_str(relative_x(Fixed::from_int(x)), Fixed::from_int(y));
}

void FGObject::apply_force_relative_str(Fixed x, Fixed y) { apply_force_str(relative_x(x), y); }

void FGObject::move_directly(std::int64_t x, std::int64_t y) {
  displace(Fixed::from_int(x), Fixed::from_int(y));
}

void FGObject::move_directly_str(Fixed x, Fixed y) { displace(x, y); }

void FGObject::move_directly_relative(std::int64_t x, std::int64_t y) {
  displace(relative_x(Fixed::from_int(x)), Fixed::from_int(y));
}

void FGObject::move_directly_relative_str(Fixed x, Fixed y) { displace(relative_x(x), y); }

void FGObject::apply_forces() { integrate(true); }

void FGObject::apply_forces_no_limit() { integrate(false); }

void FGObject::integrate(bool limit) {
  vel_x_ += force_x_;
  vel_y_ += force_y_;
  // A force counts once; left in place it would be added again at the next step.
  force_x_ = force_y_ = Fixed::zero();
  if (limit) {
    // The capped speed is stored, not just used for this move: grounded at 12 with a force of 8
    // gives 20, cut to 15, and the excess is lost.
    const Fixed cap = grounded_ ? max_ground_speed_ : max_air_speed_;
    if (vel_x_ > cap) vel_x_ = cap;
    if (vel_x_ < -cap) vel_x_ = -cap;
  }
  displace(vel_x_, vel_y_);
  // Runs after the move, so a grounded body at y -3 with no vertical speed drops to 0, while a
  // negative speed lets a jump leave the floor.
  if (snap_to_ground_ && grounded_ && vel_y_.raw() >= 0) {
    y_ = 0;
    sub_y_ = Fixed::zero();
    vel_y_ = Fixed::zero();
  }
}

void FGObject::apply_grav() { apply_grav_custom(gravity_, max_fall_speed_); }

void FGObject::apply_grav_custom(Fixed gravity, Fixed max_fall_speed) {
  // With g 0.8 and a cap of 15, a fall of 14.5 becomes 15 and a fall of 20 stays 20. When g is
  // zero or negative the cap is not applied.
  const Fixed g = gravity * gravity_modifier_;
  Fixed v = vel_y_ + g;
  // The cap only stops gravity itself; a faster fall that a hit gave stays as it is.
  if (g.raw() > 0 && v > max_fall_speed) v = vel_y_ > max_fall_speed ? vel_y_ : max_fall_speed;
  vel_y_ = v;
}

void FGObject::apply_fric() { apply_x_fric(grounded_ ? ground_friction_ : air_friction_); }

void FGObject::apply_x_fric(Fixed amount) { vel_x_ = toward_zero(vel_x_, amount); }

void FGObject::apply_y_fric(Fixed amount) { vel_y_ = toward_zero(vel_y_, amount); }

void FGObject::reset_momentum() { vel_x_ = vel_y_ = Fixed::zero(); }

void FGObject::set_facing(std::int64_t facing) { facing_ = facing == -1 ? -1 : 1; }

engine::Dictionary FGObject::get_facing() const {
  return facing_ < 0 ? engine::Dictionary{{"Left", -1}} : engine::Dictionary{{"Right", 1}};
}

// Tests the whole part alone: y 0 with remainder -0.5 counts as grounded.
void FGObject::update_grounded() { grounded_ = y_ >= 0; }

void FGObject::add_pushback(Fixed amount) { pushback_ += amount; }

void FGObject::apply_pushback(std::int64_t dir) {
  const std::int64_t side = (dir > 0) - (dir < 0);
  // A dir of 0 skips the move, but the pushback still decays below.
  if (side != 0) displace(side > 0 ? pushback_ : -pushback_, Fixed::zero());
  // From -10 with dir 1 the body moves 10 to the left and -8 remains, then -6.4.
  pushback_ *= PUSHBACK_RETAIN;
  if (-PUSHBACK_MIN < pushback_ && pushback_ < PUSHBACK_MIN) pushback_ = Fixed::zero();
}

// Feeds both get_data and object_data_hash, so the two cannot drift apart; a field added here also
// needs DATA_FIELD_COUNT raised.
template <typename Visit>
void FGObject::each_data_field(Visit&& visit) const {
  visit("position_x", x_);
  visit("position_y", y_);
  visit("vel_x", vel_x_.to_string());
  visit("vel_y", vel_y_.to_string());
  visit("sub_x", sub_x_.to_string());
  visit("sub_y", sub_y_.to_string());
  visit("force_x", force_x_.to_string());
  visit("force_y", force_y_.to_string());
  visit("pushback", pushback_.to_string());
  visit("facing", facing_);
  visit("grounded", grounded_);
  visit("snap_to_ground", snap_to_ground_);
  visit("id", id);
  visit("gravity", gravity_.to_string());
  visit("gravity_modifier", gravity_modifier_.to_string());
  visit("ground_friction", ground_friction_.to_string());
  visit("air_friction", air_friction_.to_string());
  visit("max_ground_speed", max_ground_speed_.to_string());
  visit("max_air_speed", max_air_speed_.to_string());
  visit("max_fall_speed", max_fall_speed_.to_string());
}

namespace {

// The fields each_data_field visits; the hash needs the count before the fields.
constexpr std::size_t DATA_FIELD_COUNT = 20;

}  // namespace

engine::Dictionary FGObject::get_data() const {
  engine::Dictionary object_data;
  each_data_field([&object_data](std::string_view key, engine::Variant value) {
    object_data.set(engine::Variant(key), std::move(value));
  });
  return engine::Dictionary{{engine::Variant(OBJECT_DATA_KEY), object_data}};
}

std::uint32_t FGObject::object_data_hash() const {
  engine::ValueHashDictionary fields(DATA_FIELD_COUNT);
  each_data_field([&fields](std::string_view key, const engine::Variant& value) {
    fields.add(engine::value_hash_text(key), engine::value_hash(value));
  });
  return fields.finish();
}

void FGObject::displace(Fixed dx, Fixed dy) {
  // A remainder is always within (-1, 1), so an axis that does not move keeps its place and remainder:
  // objects at rest on an axis (a caltrop on the ground, anything grounded) skip its arithmetic.
  std::int64_t whole = 0;
  if (!dx.is_zero()) {
    // Remainder 0.6 plus 0.7 is 1.3: the position moves 1 and 0.3 is kept. The sum is passed by
    // value, so sub_x_ can be overwritten.
    split(sub_x_ + dx, whole, sub_x_);
    x_ = saturating_add(x_, whole);
  }
  if (!dy.is_zero()) {
    split(sub_y_ + dy, whole, sub_y_);
    y_ = saturating_add(y_, whole);
  }
  stay_above_floor();
}

void FGObject::stay_above_floor() {
  // The remainder is smaller than one unit, so it decides the side of the floor only when y_ is 0.
  if (y_ > 0 || (y_ == 0 && sub_y_.raw() > 0)) {
    y_ = 0;
    sub_y_ = Fixed::zero();
    if (vel_y_.raw() > 0) vel_y_ = Fixed::zero();
  }
}

}  // namespace sim
