#pragma once
// Fixed-point calculator of the simulation. Stateless: every object keeps an instance in its `fixed`
// field, but all operations are static and any instance gives the same results.
//
// Rules beyond those of Fixed:
// - Angles are radians; angle 0 points along +x and angles grow toward +y (clockwise on the y-down
//   screen), so angle_to_vec(a) is (cos a, sin a).
// - sqrt, sin, cos and atan2 are integer algorithms. Their results are the exact value rounded to the
//   nearest unit (halves away from zero), give or take one unit in rare near-half cases.
// - Composite operations (lengths, normalising, rotating) carry 128-bit or 62-bit-fraction intermediates
//   and round once at the end, so they are as exact as the simpler ones.
// - Every result saturates at the 64-bit bounds instead of wrapping.

#include <cstdint>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"

namespace sim {

class FixedMath {
 public:
  // Angle constants, each the exact value rounded to the nearest unit.
  static constexpr Fixed PI = Fixed::from_raw(3'141'592'654);
  static constexpr Fixed HALF_PI = Fixed::from_raw(1'570'796'327);
  static constexpr Fixed TAU = Fixed::from_raw(6'283'185'307);

  static constexpr Fixed add(Fixed a, Fixed b) { return a + b; }
  static constexpr Fixed sub(Fixed a, Fixed b) { return a - b; }
  static constexpr Fixed mul(Fixed a, Fixed b) { return a * b; }
  // b == 0 gives 0.
  static constexpr Fixed div(Fixed a, Fixed b) { return a / b; }
  // abs(min_value()) saturates to max_value().
  static constexpr Fixed abs(Fixed a) { return a.raw() < 0 ? -a : a; }
  // -1, 0 or 1.
  static constexpr std::int64_t sign(Fixed a) { return (a.raw() > 0) - (a.raw() < 0); }
  // Nearest whole number, halves away from zero: 2.5 -> 3, -2.5 -> -3.
  static constexpr std::int64_t round(Fixed a) { return a.to_int_round(); }
  // Toward minus infinity: -1.5 -> -2.
  static constexpr std::int64_t floor(Fixed a) { return a.to_int_floor(); }

  static constexpr bool gt(Fixed a, Fixed b) { return a > b; }
  static constexpr bool lt(Fixed a, Fixed b) { return a < b; }
  static constexpr bool ge(Fixed a, Fixed b) { return a >= b; }
  static constexpr bool le(Fixed a, Fixed b) { return a <= b; }
  static constexpr bool eq(Fixed a, Fixed b) { return a == b; }

  // a to the whole power n by repeated squaring (each product rounded); n <= 0 gives 1.
  static Fixed powu(Fixed a, std::int64_t n);
  // a + (b - a) * t.
  static Fixed lerp_string(Fixed a, Fixed b, Fixed t);

  // Square root; negative input gives 0.
  static Fixed sqrt(Fixed a);
  // floor(sqrt(n)) of a whole number, exact: what sqrt and the lengths round from.
  static std::uint64_t isqrt(Fixed::UWide n);
  static Fixed sin(Fixed angle);
  static Fixed cos(Fixed angle);
  // Angle of (x, y) in (-PI, PI]; atan2(0, 0) is 0.
  static Fixed atan2(Fixed y, Fixed x);

  static Fixed vec_len(Fixed x, Fixed y);
  // Length of the difference, each component difference saturating first.
  static Fixed vec_dist(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
  // Unit vector along (x, y); (0, 0) gives (0, 0).
  static FixedVec2 normalized_vec(Fixed x, Fixed y);
  // Vector of length l along (x, y); (0, 0) gives (0, 0).
  static FixedVec2 normalized_vec_times(Fixed x, Fixed y, Fixed l);
  static FixedVec2 vec_mul(Fixed x, Fixed y, Fixed s);
  // s == 0 gives (0, 0).
  static FixedVec2 vec_div(Fixed x, Fixed y, Fixed s);
  static FixedVec2 vec_add(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
  static FixedVec2 vec_sub(Fixed x1, Fixed y1, Fixed x2, Fixed y2);
  // atan2(y, x).
  static Fixed vec_to_angle(Fixed x, Fixed y);
  // (cos a, sin a).
  static FixedVec2 angle_to_vec(Fixed a);
  // (x cos a - y sin a, x sin a + y cos a).
  static FixedVec2 rotate_vec(Fixed x, Fixed y, Fixed a);
  // d * PI / 180, with PI carried to 19 digits.
  static Fixed deg2rad(Fixed d);
  // a + angle_dist(a, b) * t; not wrapped again, so t in [0, 1] stays on the shorter arc from a.
  static Fixed lerp_angle(Fixed a, Fixed b, Fixed t);
  // b - a less whole turns, into [-pi, pi) of the exact pi, then rounded: the signed shorter turn from a
  // to b. A difference already inside that range comes back unchanged; a half turn (PI) gives -PI + 1 unit.
  static Fixed angle_dist(Fixed a, Fixed b);
};

}  // namespace sim
