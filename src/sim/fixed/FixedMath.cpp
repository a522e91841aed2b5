#include "sim/fixed/FixedMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {

namespace {

using Wide = Fixed::Wide;
using UWide = Fixed::UWide;
using u64 = std::uint64_t;
using i64 = std::int64_t;

constexpr u64 UNITS = static_cast<u64>(Fixed::UNITS_PER_ONE);

// Trigonometry works on 62-bit binary fractions ("Q62": 1.0 is 2^62), which leaves ~19 digits of headroom
// over the 9 we keep, so the polynomial's own rounding never shows.
constexpr int Q = 62;
constexpr u64 Q_ONE = u64{1} << Q;
constexpr u64 Q_HALF = u64{1} << (Q - 1);
constexpr u64 PI_Q62 = 14488038916154245685ull;
constexpr u64 HALF_PI_Q62 = 7244019458077122842ull;
// 2^64 / (2 pi 10^9): turns a raw angle into 2^-64ths of a turn, split into whole and 2^-64 parts.
constexpr u64 TURNS_PER_UNIT_INT = 2935890503ull;
constexpr u64 TURNS_PER_UNIT_FRAC = 5202004453648410887ull;
// pi / 180 * 2^64.
constexpr u64 RAD_PER_DEG_Q64 = 321956420358983237ull;
// pi 10^9 and 2 pi 10^9, times 2^32.
constexpr UWide PI_UNITS_Q32 = (static_cast<UWide>(3141592653ull) << 32) + 2533142671ull;
constexpr UWide TAU_UNITS_Q32 = (static_cast<UWide>(6283185307ull) << 32) + 771318045ull;
// atan(i / 16) for i = 0..16, Q62.
constexpr std::array<u64, 17> ATAN_SIXTEENTHS = {
    0ull,
    287855953345232185ull,
    573486189672913778ull,
    854766549539324179ull,
    1129764675555192497ull,
    1396809912678075341ull,
    1654537683908620430ull,
    1901907467368135863ull,
    2138197195906305897ull,
    2362979310104584075ull,
    2576084652473018343ull,
    2777560133246350984ull,
    2967625066264511049ull,
    3146629716257419296ull,
    3315018258881210269ull,
    3473297232174029200ull,
    3622009729038561421ull,
};

constexpr u64 q_mul(u64 a, u64 b) { return static_cast<u64>((static_cast<UWide>(a) * b + Q_HALF) >> Q); }

// n / d rounded to nearest, halves up (callers pass magnitudes, so that is away from zero).
constexpr UWide div_round(UWide n, u64 d) {
  const UWide q = n / d;
  const u64 r = static_cast<u64>(n - q * d);
  return q + (r >= d - r ? 1 : 0);
}

// A signed Q-scaled wide value back to units: magnitude rounded half away from zero, then the sign.
Fixed from_wide_shifted(Wide v, int shift) {
  const bool negative = v < 0;
  const UWide mag = negative ? static_cast<UWide>(-v) : static_cast<UWide>(v);
  return Fixed::from_magnitude((mag + (static_cast<UWide>(1) << (shift - 1))) >> shift, negative);
}

// A signed Q62 number (|v| <= 4) to units.
Fixed from_q62(Wide v) { return from_wide_shifted(v * static_cast<Wide>(UNITS), Q); }

int bit_length(u64 v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }
int bit_length(UWide v) {
  const u64 hi = static_cast<u64>(v >> 64);
  return hi != 0 ? 64 + bit_length(hi) : bit_length(static_cast<u64>(v));
}

// sqrt((i + 0.5) * 2^56) for i = 64..255: a start good to about 8 bits for a 64-bit value whose top two
// bits are not both zero.
constexpr u64 isqrt_slow(u64 v) {
  u64 lo = 0, hi = u64{1} << 32;
  while (lo + 1 < hi) {
    const u64 mid = (lo + hi) / 2;
    if (static_cast<UWide>(mid) * mid <= v) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}
constexpr std::array<u64, 256> make_sqrt_table() {
  std::array<u64, 256> t{};
  for (u64 i = 64; i < 256; ++i) t[i] = isqrt_slow((i << 56) + (u64{1} << 55));
  return t;
}
constexpr std::array<u64, 256> SQRT_START = make_sqrt_table();

// floor(sqrt(m)).
u64 isqrt64(u64 m) {
  if (m == 0) return 0;
  const int z = __builtin_clzll(m) & ~1;
  u64 r = SQRT_START[(m << z) >> 56] >> (z / 2);
  if (r == 0) r = 1;
  r = (r + m / r) / 2;
  r = (r + m / r) / 2;
  while (static_cast<UWide>(r) * r > m) --r;
  while (static_cast<UWide>(r + 1) * (r + 1) <= m) ++r;
  return r;
}

// floor(sqrt(n)) for any 128-bit n. Below 2^106 (lengths of everyday sizes) a double root is within two
// of the answer, and the integer checks settle it, with no division at all; only whole numbers decide
// the result, so it is the same on every machine whatever the double rounding. Larger n (the scaled
// directions) take a 64-bit root of the top bits and one 128-bit Newton step, which beats a double
// guess there.
// A root below 2^53 from its double guess (within two of it).
u64 isqrt_from_double(UWide n) {
  u64 r = static_cast<u64>(std::sqrt(static_cast<double>(n)));
  while (static_cast<UWide>(r) * r > n) --r;
  while (static_cast<UWide>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

u64 isqrt128(UWide n) {
  if (n >> 106 == 0) return isqrt_from_double(n);
  constexpr UWide MAX_ROOT = ~u64{0};  // floor(sqrt(2^128 - 1)); its square does not wrap
  const int k = (bit_length(n) - 63) & ~1;
  UWide r = static_cast<UWide>(isqrt64(static_cast<u64>(n >> k))) << (k / 2);
  r = std::min((r + n / r) / 2, MAX_ROOT);
  while (r * r > n) --r;
  while (r < MAX_ROOT && (r + 1) * (r + 1) <= n) ++r;
  return static_cast<u64>(r);
}

// Nearest root: round up when n lies past (r + 1/2)^2, i.e. n - r^2 > r.
UWide isqrt_round(UWide n) {
  const u64 r = isqrt128(n);
  return static_cast<UWide>(r) + (n - static_cast<UWide>(r) * r > r ? 1 : 0);
}

// A raw angle as 2^-64ths of a turn, wrapping whole turns away for free.
u64 angle_to_turns(i64 a) {
  const u64 whole = static_cast<u64>(a) * TURNS_PER_UNIT_INT;
  const u64 part = static_cast<u64>((static_cast<Wide>(a) * static_cast<Wide>(TURNS_PER_UNIT_FRAC)) >> 64);
  return whole + part;
}

// Taylor polynomials on [0, pi/4], Horner form; the first dropped term is below 10^-13.
u64 sin_q62(u64 x) {
  const u64 x2 = q_mul(x, x);
  u64 p = Q_ONE - x2 / 156;
  p = Q_ONE - q_mul(x2, p) / 110;
  p = Q_ONE - q_mul(x2, p) / 72;
  p = Q_ONE - q_mul(x2, p) / 42;
  p = Q_ONE - q_mul(x2, p) / 20;
  p = Q_ONE - q_mul(x2, p) / 6;
  return q_mul(x, p);
}
u64 cos_q62(u64 x) {
  const u64 x2 = q_mul(x, x);
  u64 p = Q_ONE - x2 / 182;
  p = Q_ONE - q_mul(x2, p) / 132;
  p = Q_ONE - q_mul(x2, p) / 90;
  p = Q_ONE - q_mul(x2, p) / 56;
  p = Q_ONE - q_mul(x2, p) / 30;
  p = Q_ONE - q_mul(x2, p) / 12;
  return Q_ONE - q_mul(x2, p) / 2;
}

struct SinCos {
  i64 s;  // Q62
  i64 c;  // Q62
};

SinCos sincos_q62(Fixed angle) {
  const u64 t = angle_to_turns(angle.raw());
  const unsigned quadrant = static_cast<unsigned>(t >> 62);
  u64 f = t & (Q_ONE - 1);
  const bool upper_octant = f > (Q_ONE >> 1);
  if (upper_octant) f = Q_ONE - f;
  const u64 x = q_mul(f, HALF_PI_Q62);
  i64 s = static_cast<i64>(sin_q62(x));
  i64 c = static_cast<i64>(cos_q62(x));
  if (upper_octant) std::swap(s, c);
  switch (quadrant) {
    case 0:
      return {s, c};
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    default:
      return {-c, s};
  }
}

// atan(u) for |u| <= 1/32, Q62: u (1 - u^2/3 + u^4/5 - u^6/7 + u^8/9), dropped terms below 10^-17.
u64 atan_small_q62(u64 u) {
  constexpr u64 INV3 = 1537228672809129301ull, INV5 = 922337203685477581ull, INV7 = 658812288346769701ull,
                INV9 = 512409557603043100ull;
  const u64 u2 = q_mul(u, u);
  u64 p = INV7 - q_mul(u2, INV9);
  p = INV5 - q_mul(u2, p);
  p = INV3 - q_mul(u2, p);
  p = Q_ONE - q_mul(u2, p);
  return q_mul(u, p);
}

// atan(num / den) for 0 <= num <= den, den > 0, Q62: atan(i/16) from the table plus atan of the rest,
// with i the nearest sixteenth, so the series only ever sees |u| <= 1/32.
u64 atan_ratio_q62(u64 num, u64 den) {
  // Bring den to [2^57, 2^58) so the sums below fit in 64 bits.
  const int top = bit_length(den) - 1;
  if (top > 57) {
    num >>= (top - 57);
    den >>= (top - 57);
  } else {
    num <<= (57 - top);
    den <<= (57 - top);
  }
  const u64 i = (32 * num + den) / (2 * den);
  // u = (t - i/16) / (1 + t i/16) with t = num/den, written without the inner quotient.
  const Wide n = static_cast<Wide>(16 * num) - static_cast<Wide>(i * den);
  const u64 d = 16 * den + i * num;
  const bool negative = n < 0;
  const u64 mag = static_cast<u64>(negative ? -n : n);
  const u64 u = static_cast<u64>(div_round(static_cast<UWide>(mag) << Q, d));
  const u64 rest = atan_small_q62(u);
  return negative ? ATAN_SIXTEENTHS[i] - rest : ATAN_SIXTEENTHS[i] + rest;
}

// Shared by normalized_vec and normalized_vec_times: |x|, |y| scaled up by a common power of two so the
// length carries full precision, and that length.
struct Scaled {
  u64 ax, ay, len;
};
Scaled scale_for_direction(Fixed x, Fixed y) {
  u64 ax = Fixed::magnitude(x.raw()), ay = Fixed::magnitude(y.raw());
  const u64 m = ax > ay ? ax : ay;
  const int top = bit_length(m) - 1;
  if (top < 62) {
    ax <<= (62 - top);
    ay <<= (62 - top);
  } else if (top > 62) {
    ax >>= 1;
    ay >>= 1;
  }
  const UWide n = static_cast<UWide>(ax) * ax + static_cast<UWide>(ay) * ay;
  return {ax, ay, static_cast<u64>(isqrt_round(n))};
}

Fixed scaled_component(u64 a_scaled, bool negative, u64 factor, u64 len) {
  return Fixed::from_magnitude(div_round(static_cast<UWide>(a_scaled) * factor, len), negative);
}

}  // namespace

Fixed FixedMath::powu(Fixed a, std::int64_t n) {
  Fixed result = Fixed::one();
  Fixed base = a;
  while (n > 0) {
    if (n & 1) result *= base;
    n >>= 1;
    if (n > 0) base *= base;
  }
  return result;
}

Fixed FixedMath::lerp_string(Fixed a, Fixed b, Fixed t) { return a + (b - a) * t; }

std::uint64_t FixedMath::isqrt(Fixed::UWide n) { return isqrt128(n); }

Fixed FixedMath::sqrt(Fixed a) {
  if (a.raw() <= 0) return Fixed::zero();
  return Fixed::from_magnitude(isqrt_round(static_cast<UWide>(a.raw()) * UNITS), false);
}

Fixed FixedMath::sin(Fixed angle) { return from_q62(sincos_q62(angle).s); }

Fixed FixedMath::cos(Fixed angle) { return from_q62(sincos_q62(angle).c); }

Fixed FixedMath::atan2(Fixed y, Fixed x) {
  if (x.raw() == 0 && y.raw() == 0) return Fixed::zero();
  const u64 ax = Fixed::magnitude(x.raw()), ay = Fixed::magnitude(y.raw());
  const bool steep = ay > ax;
  Wide theta = atan_ratio_q62(steep ? ax : ay, steep ? ay : ax);
  if (steep) theta = static_cast<Wide>(HALF_PI_Q62) - theta;
  if (x.raw() < 0) theta = static_cast<Wide>(PI_Q62) - theta;
  if (y.raw() < 0) theta = -theta;
  return from_q62(theta);
}

Fixed FixedMath::vec_len(Fixed x, Fixed y) {
  const u64 ax = Fixed::magnitude(x.raw()), ay = Fixed::magnitude(y.raw());
  return Fixed::from_magnitude(isqrt_round(static_cast<UWide>(ax) * ax + static_cast<UWide>(ay) * ay), false);
}

Fixed FixedMath::vec_dist(Fixed x1, Fixed y1, Fixed x2, Fixed y2) { return vec_len(x2 - x1, y2 - y1); }

FixedVec2 FixedMath::normalized_vec(Fixed x, Fixed y) {
  if (x.is_zero() && y.is_zero()) return {};
  const Scaled s = scale_for_direction(x, y);
  return {scaled_component(s.ax, x.raw() < 0, UNITS, s.len),
          scaled_component(s.ay, y.raw() < 0, UNITS, s.len)};
}

FixedVec2 FixedMath::normalized_vec_times(Fixed x, Fixed y, Fixed l) {
  if (x.is_zero() && y.is_zero()) return {};
  const Scaled s = scale_for_direction(x, y);
  const u64 al = Fixed::magnitude(l.raw());
  const bool l_negative = l.raw() < 0;
  return {scaled_component(s.ax, (x.raw() < 0) != l_negative, al, s.len),
          scaled_component(s.ay, (y.raw() < 0) != l_negative, al, s.len)};
}

FixedVec2 FixedMath::vec_mul(Fixed x, Fixed y, Fixed s) { return {x * s, y * s}; }

FixedVec2 FixedMath::vec_div(Fixed x, Fixed y, Fixed s) { return {x / s, y / s}; }

FixedVec2 FixedMath::vec_add(Fixed x1, Fixed y1, Fixed x2, Fixed y2) { return {x1 + x2, y1 + y2}; }

FixedVec2 FixedMath::vec_sub(Fixed x1, Fixed y1, Fixed x2, Fixed y2) { return {x1 - x2, y1 - y2}; }

Fixed FixedMath::vec_to_angle(Fixed x, Fixed y) { return atan2(y, x); }

FixedVec2 FixedMath::angle_to_vec(Fixed a) {
  const SinCos sc = sincos_q62(a);
  return {from_q62(sc.c), from_q62(sc.s)};
}

FixedVec2 FixedMath::rotate_vec(Fixed x, Fixed y, Fixed a) {
  const SinCos sc = sincos_q62(a);
  const Wide wx = x.raw(), wy = y.raw();
  return {from_wide_shifted(wx * sc.c - wy * sc.s, Q), from_wide_shifted(wx * sc.s + wy * sc.c, Q)};
}

Fixed FixedMath::deg2rad(Fixed d) {
  return from_wide_shifted(static_cast<Wide>(d.raw()) * RAD_PER_DEG_Q64, 64);
}

Fixed FixedMath::lerp_angle(Fixed a, Fixed b, Fixed t) { return a + angle_dist(a, b) * t; }

Fixed FixedMath::angle_dist(Fixed a, Fixed b) {
  // Exact in 2^-32 units: whole turns come off as multiples of the 2^-32-precise turn, so a difference
  // already inside the half turn comes back unchanged.
  const Wide d = (static_cast<Wide>(b.raw()) - a.raw()) * (static_cast<Wide>(1) << 32);
  const Wide half = static_cast<Wide>(PI_UNITS_Q32);
  if (d >= -half && d < half) return Fixed::saturate(d >> 32);
  const Wide tau = static_cast<Wide>(TAU_UNITS_Q32);
  Wide k = (d + half) / tau;
  if ((d + half) % tau < 0) --k;
  return from_wide_shifted(d - k * tau, 32);
}

}  // namespace sim
