/*
 * Checks FixedMath, whose numbers are 64-bit counts of 0.000000001, against independent
 * references. Trigonometry and directions are swept over repeatable samples and compared with long
 * double, within a little over half a unit; roots are checked purely in integers, because long
 * double runs out of digits there. Hand-picked cases then cover wrapping, saturation and zero
 * input, and a table of pinned decimal strings holds the exact results still. The sweeps show that
 * an algorithm is accurate, while the table shows that its last digit has not moved, so a new
 * algorithm has to satisfy both.
 */
#include "sim/fixed/FixedMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {
namespace {

using M = FixedMath;

// The text must be a valid decimal, since the parse result is dereferenced unchecked.
Fixed fx(const char* text) { return *Fixed::parse(text); }
// Joins both components into one string, so a single comparison covers the vector and a failure
// prints it in full.
std::string vec_text(FixedVec2 v) { return v.x.to_string() + " " + v.y.to_string(); }

// A reference value from long double (only ever used here, to check the integer algorithms), in units.
long double units(long double v) { return v * 1e9L; }
long double to_real(Fixed f) { return static_cast<long double>(f.raw()) / 1e9L; }

// Deterministic spread of raw values, so sweeps cover every magnitude without a clock-seeded generator.
std::vector<std::int64_t> sample_raws(std::int64_t limit, int count) {
  // Returns count values with magnitudes below 2^63, or below limit when it is positive; a limit
  // of 0 means the whole range. The seed is constant, so two calls walk through the same sequence
  // and differ only by the limit.
  std::vector<std::int64_t> out;
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < count; ++i) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    const int bits = static_cast<int>(s >> 58);  // 0..63: the magnitude, so small values show up too
    // Dropping the lowest bit leaves 63 bits, and the shift keeps at most the chosen number of
    // them. The shift runs from 0 to 63, so it stays valid, and negating the result cannot
    // overflow.
    std::int64_t v = static_cast<std::int64_t>((s >> 1) >> (63 - bits));
    if (limit > 0) v %= limit;
    // The lowest bit, left out of the magnitude above, decides the sign.
    out.push_back((s & 1) ? -v : v);
  }
  return out;
}

// The exact result rounded to a unit differs from ours by at most half a unit, plus a little for the
// reference's own error on huge arguments.
constexpr long double kTolerance = 0.6L;

TEST(FixedMathTest, SineAndCosineMatchTheExactValueToTheUnit) {
  // The limit is in raw units, so these angles reach 1000 radians either way and the reduction to
  // one turn is tested too.
  std::vector<std::int64_t> angles = sample_raws(1'000'000'000'000, 4000);
  for (int deg = -720; deg <= 720; deg += 5) {
    // Steps of 5 degrees over two turns each way hit the quarter turns, where sine or cosine comes
    // close to 0 or 1.
    angles.push_back(static_cast<std::int64_t>(std::llround(deg * 3.14159265358979323846L / 180 * 1e9L)));
  }
  for (std::int64_t raw : angles) {
    const Fixed a = Fixed::from_raw(raw);
    const long double r = to_real(a);
    EXPECT_NEAR(M::sin(a).raw(), units(std::sin(r)), kTolerance) << raw;
    EXPECT_NEAR(M::cos(a).raw(), units(std::cos(r)), kTolerance) << raw;
    const FixedVec2 v = M::angle_to_vec(a);
    // Compared exactly, not within the tolerance: angle_to_vec has to give the very same units as
    // the separate calls.
    EXPECT_EQ(v.x, M::cos(a));
    EXPECT_EQ(v.y, M::sin(a));
  }
}

TEST(FixedMathTest, Atan2MatchesTheExactValueToTheUnit) {
  const std::vector<std::int64_t> xs = sample_raws(0, 3000);
  // Same seed as xs, so equal indices would pair a number with itself modulo the limit. Reading ys
  // one place ahead avoids that, and the extra sample keeps the last read in range.
  const std::vector<std::int64_t> ys = sample_raws(1'000'000'000'000'000, 3001);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const Fixed x = Fixed::from_raw(xs[i]), y = Fixed::from_raw(ys[i + 1]);
    if (x.is_zero() && y.is_zero()) continue;
    // Raw values go in unscaled, since an angle depends only on the ratio of y to x.
    const long double expected = units(std::atan2(static_cast<long double>(y.raw()), x.raw()));
    EXPECT_NEAR(M::atan2(y, x).raw(), expected, kTolerance) << y.raw() << " " << x.raw();
    // vec_to_angle takes x first and atan2 takes y first; swapping them would mirror the angle
    // about the diagonal.
    EXPECT_EQ(M::vec_to_angle(x, y), M::atan2(y, x));
  }
  // Every direction of a circle, including the exact axes and diagonals.
  for (int deg = -179; deg <= 180; ++deg) {
    const long double r = deg * 3.14159265358979323846L / 180;
    const Fixed x = Fixed::from_raw(std::llround(std::cos(r) * 1e15L));
    const Fixed y = Fixed::from_raw(std::llround(std::sin(r) * 1e15L));
    EXPECT_NEAR(M::atan2(y, x).raw(), units(std::atan2(to_real(y), to_real(x))), kTolerance) << deg;
  }
}

// r is sqrt(n) rounded to nearest exactly when r^2 - r < n <= r^2 + r; checked in integers, since the
// largest lengths are beyond what a long double resolves to the unit.
::testing::AssertionResult is_nearest_root(Fixed::UWide n, std::int64_t r) {
  const Fixed::UWide r2 = static_cast<Fixed::UWide>(r) * static_cast<Fixed::UWide>(r);
  // For r = 3 the accepted n run from 7 to 12: the root of 7 is about 2.65 and that of 12 about
  // 3.46. With r = 0 the strict lower bound would reject n = 0, so one is added in that case.
  if (r >= 0 && r2 - r < n + (r == 0 ? 1 : 0) && n <= r2 + r) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << r << " is not the nearest root";
}

// The whole-number root one bit at a time: slow, but plainly exact.
std::uint64_t reference_isqrt(Fixed::UWide n) {
  Fixed::UWide root = 0;
  // 2^126 is the highest power of four in 128 bits. The loop below shrinks it to the largest one
  // not above n, or to 0 when n is 0, which then returns 0.
  Fixed::UWide bit = static_cast<Fixed::UWide>(1) << 126;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    // For n = 10, bit starts at 4: 10 >= 4 leaves n = 6 and root = 4. With bit = 1, 6 >= 5 leaves
    // n = 1 and root = 2 + 1 = 3. The bit then becomes 0 and 3 is returned.
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<std::uint64_t>(root);
}

// Every width of number, and the squares and the numbers either side of them, where a guess that is
// one off would show.
TEST(FixedMathTest, TheWholeNumberRootIsExactAcrossTheRange) {
  using UWide = Fixed::UWide;
  std::vector<UWide> values = {0, 1, 2, 3, 4, ~static_cast<UWide>(0), ~static_cast<UWide>(0) - 1};
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  const auto next = [&state] {
    // The state must start non-zero: these shifts and xors would turn zero into zero forever.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int bits = 1; bits <= 128; ++bits) {
    // A width of 128 needs its own branch, because shifting a 128-bit value by 128 is undefined.
    // For 4 bits the three values pushed next are 15, 7 and 8, the edges where the width changes.
    const UWide top = bits == 128 ? ~static_cast<UWide>(0) : (static_cast<UWide>(1) << bits) - 1;
    values.push_back(top);
    values.push_back(top >> 1);
    values.push_back((top >> 1) + 1);
    for (int i = 0; i < 400; ++i) values.push_back(((static_cast<UWide>(next()) << 64) | next()) & top);
  }
  for (int bits = 1; bits <= 64; ++bits) {
    for (int i = 0; i < 200; ++i) {
      // The 64-bit width is split off for the same reason: a full-width shift is undefined.
      const std::uint64_t r = bits == 64 ? next() : next() & ((std::uint64_t{1} << bits) - 1);
      const UWide square = static_cast<UWide>(r) * r;
      // r^2 + 2r is the last number whose root is still r. For r = 5 the values 25, 24, 26, 30 and
      // 35 have roots 5, 4, 5, 5 and 5. At the largest r it is exactly 2^128 - 1, so nothing
      // overflows; for r = 0, square - 1 wraps to that same maximum, which is still a valid input.
      for (const UWide v : {square, square - 1, square + 1, square + r, square + 2 * static_cast<UWide>(r)})
        values.push_back(v);
    }
  }
  for (const UWide n : values) {
    // Stops at the first mismatch, since thousands of values follow. The number is printed as its
    // high and low halves.
    ASSERT_EQ(M::isqrt(n), reference_isqrt(n))
        << static_cast<std::uint64_t>(n >> 64) << ":" << static_cast<std::uint64_t>(n);
  }
}

TEST(FixedMathTest, SquareRootAndLengthAreTheNearestRoot) {
  const std::vector<std::int64_t> raws = sample_raws(0, 3000);
  for (std::size_t i = 0; i + 1 < raws.size(); ++i) {
    // Makes the sample non-negative. Adding one before negating means even the lowest 64-bit value
    // would not overflow; -5 becomes 4.
    const std::int64_t a = raws[i] < 0 ? -(raws[i] + 1) : raws[i];
    // The root of a raw value needs another factor of 10^9 to come out in units: 4 is 4 * 10^9
    // raw, times 10^9 is 4 * 10^18, whose root 2 * 10^9 is 2.
    EXPECT_TRUE(
        is_nearest_root(static_cast<Fixed::UWide>(a) * 1'000'000'000u, M::sqrt(Fixed::from_raw(a)).raw()))
        << a;
    const std::int64_t x = raws[i], y = raws[i + 1];
    // No extra factor here, as squaring and then taking the root returns to raw units. The sum is
    // unsigned because two squares of the lowest value would reach 2^127, one more than a signed
    // 128-bit number holds.
    const Fixed::UWide n = static_cast<Fixed::UWide>(static_cast<Fixed::Wide>(x) * x) +
                           static_cast<Fixed::UWide>(static_cast<Fixed::Wide>(y) * y);
    const Fixed len = M::vec_len(Fixed::from_raw(x), Fixed::from_raw(y));
    // A length beyond the range is returned as the maximum, which is not the nearest root, so
    // those pairs are left out.
    if (len != Fixed::max_value()) {
      EXPECT_TRUE(is_nearest_root(n, len.raw())) << x << " " << y;
    }
  }
  EXPECT_EQ(M::sqrt(fx("-4")), Fixed::zero());
  EXPECT_EQ(M::vec_len(Fixed::min_value(), Fixed::min_value()), Fixed::max_value());
}

TEST(FixedMathTest, DirectionsAreUnitLengthAndKeepTheAngle) {
  const std::vector<std::int64_t> raws = sample_raws(0, 2001);
  for (std::size_t i = 0; i + 1 < raws.size(); ++i) {
    const Fixed x = Fixed::from_raw(raws[i]), y = Fixed::from_raw(raws[i + 1]);
    if (x.is_zero() && y.is_zero()) continue;
    const long double len = std::hypot(static_cast<long double>(x.raw()), y.raw());
    const FixedVec2 n = M::normalized_vec(x, y);
    EXPECT_NEAR(n.x.raw(), x.raw() / len * 1e9L, kTolerance);
    EXPECT_NEAR(n.y.raw(), y.raw() / len * 1e9L, kTolerance);
    // The tolerance is not widened for the factor, so the scaling must come before rounding. A
    // unit vector already rounded could be half a unit off, and 12.5 times that is about 6 units.
    // The negative factor also has to flip the direction.
    const FixedVec2 t = M::normalized_vec_times(x, y, fx("-12.5"));
    EXPECT_NEAR(t.x.raw(), x.raw() / len * -12.5e9L, kTolerance);
    EXPECT_NEAR(t.y.raw(), y.raw() / len * -12.5e9L, kTolerance);
  }
}

TEST(FixedMathTest, RotationTurnsTowardPositiveY) {
  const std::vector<std::int64_t> raws = sample_raws(100'000'000'000, 1500);
  // Takes separate triples of x, y and angle; the sample limit keeps coordinates within 100 and
  // angles within 100 radians.
  for (std::size_t i = 0; i + 2 < raws.size(); i += 3) {
    const Fixed x = Fixed::from_raw(raws[i]), y = Fixed::from_raw(raws[i + 1]),
                a = Fixed::from_raw(raws[i + 2]);
    const long double c = std::cos(to_real(a)), s = std::sin(to_real(a));
    const FixedVec2 r = M::rotate_vec(x, y, a);
    // The reference's own error grows with the size of the vector.
    const long double tol = kTolerance + std::fabs(to_real(x)) * 1e-8L + std::fabs(to_real(y)) * 1e-8L;
    EXPECT_NEAR(r.x.raw(), x.raw() * c - y.raw() * s, tol);
    EXPECT_NEAR(r.y.raw(), x.raw() * s + y.raw() * c, tol);
  }
  // A quarter turn takes +x to +y (clockwise on the y-down screen). HALF_PI is rounded up by 2e-10, which
  // shows once the vector is long enough.
  EXPECT_EQ(vec_text(M::rotate_vec(fx("1"), fx("0"), M::HALF_PI)), "0 1");
  EXPECT_EQ(vec_text(M::rotate_vec(fx("0"), fx("1"), M::HALF_PI)), "-1 0");
  // The cosine of HALF_PI, rounded to a unit, is 0, yet x comes out as -2 units here. The rotation
  // therefore has to carry more digits than Fixed until its final rounding.
  EXPECT_EQ(vec_text(M::rotate_vec(fx("10"), fx("0"), M::HALF_PI)), "-0.000000002 10");
}

TEST(FixedMathTest, AngleDistanceTakesTheShorterTurn) {
  struct Case {
    const char* a;
    const char* b;
    const char* dist;
  };
  // The result is the turn from a to b, brought into -PI to PI. From 0.1 to 6.2 is 6.1, less a
  // full turn of 6.283185307, which gives -0.183185307. The case with a million on each side
  // removes about 318310 turns, so a full turn rounded to nine decimals would already be wrong in
  // the fifth decimal.
  const Case cases[] = {
      {"0", "1", "1"},
      {"1", "0", "-1"},
      {"0.1", "6.2", "-0.183185307"},
      {"6.2", "0.1", "0.183185307"},
      {"-3", "3", "-0.283185307"},
      {"0", "3.141592653", "3.141592653"},
      {"0", "3.141592654", "-3.141592653"},  // a half turn comes out negative
      {"0", "-3.141592654", "3.141592653"},  // just past the exact half turn
      {"0", "100", "-0.530964915"},
      {"1000000", "-1000000", "0.715128334"},
      {"5", "5", "0"},
  };
  for (const Case& c : cases) {
    const Fixed d = M::angle_dist(fx(c.a), fx(c.b));
    EXPECT_EQ(d.to_string(), c.dist) << c.a << " -> " << c.b;
    EXPECT_LE(d, M::PI);
    EXPECT_GE(d, -M::PI);
  }
  // Halfway along the shorter arc across the wrap.
  EXPECT_EQ(M::lerp_angle(fx("3"), fx("-3"), fx("0.5")).to_string(), "3.141592654");
  EXPECT_EQ(M::lerp_angle(fx("0.5"), fx("1.5"), fx("0")), fx("0.5"));
  EXPECT_EQ(M::lerp_angle(fx("0.5"), fx("1.5"), fx("1")), fx("1.5"));
}

TEST(FixedMathTest, WholeResultsAndPowers) {
  EXPECT_EQ(M::round(fx("4")), 4);
  EXPECT_EQ(M::round(fx("-4")), -4);
  EXPECT_EQ(M::round(fx("2.5")), 3);
  EXPECT_EQ(M::round(fx("-2.5")), -3);
  EXPECT_EQ(M::floor(fx("-0.1")), -1);
  EXPECT_EQ(M::sign(fx("-0.000000001")), -1);
  EXPECT_EQ(M::sign(fx("0")), 0);
  EXPECT_EQ(M::sign(fx("3")), 1);
  // The lowest value has no positive counterpart in 64 bits, so its absolute value saturates.
  EXPECT_EQ(M::abs(Fixed::min_value()), Fixed::max_value());

  for (const char* a : {"0", "-3.5", "12345", "0.000000001"}) EXPECT_EQ(M::powu(fx(a), 0), Fixed::one()) << a;
  EXPECT_EQ(M::powu(fx("-2"), 3).to_string(), "-8");
  EXPECT_EQ(M::powu(fx("1.5"), 4).to_string(), "5.0625");
  // The exponent is odd, so the sign stays. It is also far too large for one multiplication per
  // count, so powu has to work by repeated squaring or similar.
  EXPECT_EQ(M::powu(fx("-1"), INT64_MAX), fx("-1"));
  // Too large a power stops at the maximum, and 0.5^40, about 10^-12, is less than half a unit and
  // becomes 0.
  EXPECT_EQ(M::powu(fx("10"), 40), Fixed::max_value());
  EXPECT_EQ(M::powu(fx("0.5"), 40), Fixed::zero());
}

TEST(FixedMathTest, ZeroVectorsAndZeroDivisorsGiveZero) {
  EXPECT_EQ(vec_text(M::normalized_vec(fx("0"), fx("0"))), "0 0");
  EXPECT_EQ(vec_text(M::normalized_vec_times(fx("0"), fx("0"), fx("5"))), "0 0");
  // A zero divisor is the special case, not a zero component: 0 / 100 and 100 / 100 give an
  // ordinary "0 1", while dividing by 0 gives zero in both components.
  EXPECT_EQ(vec_text(M::vec_div(fx("0"), fx("100"), fx("100"))), "0 1");
  EXPECT_EQ(vec_text(M::vec_mul(fx("0"), fx("0"), fx("3"))), "0 0");
  EXPECT_EQ(vec_text(M::vec_div(fx("7"), fx("-7"), fx("0"))), "0 0");
  EXPECT_EQ(M::vec_to_angle(fx("0"), fx("0")), Fixed::zero());
}

// Pinned results: any change of an algorithm shows here, and these are what replays rely on.
TEST(FixedMathTest, GoldenResults) {
  struct Golden {
    const char* what;
    // Yields text so that single numbers and vectors fit in one table.
    std::function<std::string()> eval;
    const char* expected;
  };
  // Expected strings are in shortest form, with trailing zeros dropped: atan2 of -1, -1 is
  // -2.356194490 and appears as -2.35619449. Edit an entry only when the result is meant to
  // change, because one unit of difference is enough to fail.
  const Golden golden[] = {
      {"sqrt 2", [] { return M::sqrt(fx("2")).to_string(); }, "1.414213562"},
      {"sqrt 0.000000001", [] { return M::sqrt(fx("0.000000001")).to_string(); }, "0.000031623"},
      {"sqrt 123456.789", [] { return M::sqrt(fx("123456.789")).to_string(); }, "351.364182864"},
      {"sqrt max", [] { return M::sqrt(Fixed::max_value()).to_string(); }, "96038.388349945"},
      {"sin 0.5", [] { return M::sin(fx("0.5")).to_string(); }, "0.479425539"},
      {"cos 0.5", [] { return M::cos(fx("0.5")).to_string(); }, "0.877582562"},
      {"sin 1", [] { return M::sin(fx("1")).to_string(); }, "0.841470985"},
      {"cos 1", [] { return M::cos(fx("1")).to_string(); }, "0.540302306"},
      {"sin -2", [] { return M::sin(fx("-2")).to_string(); }, "-0.909297427"},
      {"cos -2", [] { return M::cos(fx("-2")).to_string(); }, "-0.416146837"},
      {"sin 100", [] { return M::sin(fx("100")).to_string(); }, "-0.506365641"},
      {"cos -1000", [] { return M::cos(fx("-1000")).to_string(); }, "0.562379076"},
      {"sin 123456.789", [] { return M::sin(fx("123456.789")).to_string(); }, "-0.998664082"},
      {"cos 123456.789", [] { return M::cos(fx("123456.789")).to_string(); }, "0.051672533"},
      {"sin PI", [] { return M::sin(M::PI).to_string(); }, "0"},
      {"cos PI", [] { return M::cos(M::PI).to_string(); }, "-1"},
      {"sin HALF_PI", [] { return M::sin(M::HALF_PI).to_string(); }, "1"},
      {"cos HALF_PI", [] { return M::cos(M::HALF_PI).to_string(); }, "0"},
      {"sin -0.000000001", [] { return M::sin(fx("-0.000000001")).to_string(); }, "-0.000000001"},
      {"atan2 1 1", [] { return M::atan2(fx("1"), fx("1")).to_string(); }, "0.785398163"},
      {"atan2 -1 -1", [] { return M::atan2(fx("-1"), fx("-1")).to_string(); }, "-2.35619449"},
      {"atan2 0 -1", [] { return M::atan2(fx("0"), fx("-1")).to_string(); }, "3.141592654"},
      {"atan2 -1 0", [] { return M::atan2(fx("-1"), fx("0")).to_string(); }, "-1.570796327"},
      {"atan2 3 4", [] { return M::atan2(fx("3"), fx("4")).to_string(); }, "0.643501109"},
      {"atan2 -7 -0.25", [] { return M::atan2(fx("-7"), fx("-0.25")).to_string(); }, "-1.606495439"},
      {"atan2 1 -1000", [] { return M::atan2(fx("1"), fx("-1000")).to_string(); }, "3.140592654"},
      {"atan2 0.3 0.7", [] { return M::atan2(fx("0.3"), fx("0.7")).to_string(); }, "0.404891786"},
      {"vec_len 3 4", [] { return M::vec_len(fx("3"), fx("4")).to_string(); }, "5"},
      {"vec_len 1 1", [] { return M::vec_len(fx("1"), fx("1")).to_string(); }, "1.414213562"},
      {"vec_dist", [] { return M::vec_dist(fx("-1"), fx("2"), fx("2"), fx("-2")).to_string(); }, "5"},
      {"normalized_vec 3 -4", [] { return vec_text(M::normalized_vec(fx("3"), fx("-4"))); }, "0.6 -0.8"},
      {"normalized_vec 1 1", [] { return vec_text(M::normalized_vec(fx("1"), fx("1"))); },
       "0.707106781 0.707106781"},
      {"normalized_vec tiny",
       [] { return vec_text(M::normalized_vec(fx("0.000000001"), fx("0.000000002"))); },
       "0.447213595 0.894427191"},
      {"normalized_vec_times", [] { return vec_text(M::normalized_vec_times(fx("1"), fx("2"), fx("10"))); },
       "4.472135955 8.94427191"},
      {"angle_to_vec 0.5", [] { return vec_text(M::angle_to_vec(fx("0.5"))); }, "0.877582562 0.479425539"},
      {"rotate_vec", [] { return vec_text(M::rotate_vec(fx("3"), fx("4"), fx("1"))); },
       "-1.744977022 4.685622178"},
      {"deg2rad 180", [] { return M::deg2rad(fx("180")).to_string(); }, "3.141592654"},
      {"deg2rad 1", [] { return M::deg2rad(fx("1")).to_string(); }, "0.017453293"},
      {"deg2rad -45.5", [] { return M::deg2rad(fx("-45.5")).to_string(); }, "-0.79412481"},
      {"lerp_string", [] { return M::lerp_string(fx("2"), fx("-4"), fx("0.25")).to_string(); }, "0.5"},
      {"powu 1.1 10", [] { return M::powu(fx("1.1"), 10).to_string(); }, "2.59374246"},
      {"powu 0.9 7", [] { return M::powu(fx("0.9"), 7).to_string(); }, "0.4782969"},
  };
  // Prints the entry's label on failure and goes on, so one run lists each result that moved.
  for (const Golden& g : golden) EXPECT_EQ(g.eval(), g.expected) << g.what;
}

}  // namespace
}  // namespace sim
