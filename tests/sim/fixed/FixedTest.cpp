/*
 * Pins the behaviour of a decimal fixed-point number whose raw 64-bit count is in units of
 * 0.000000001. The tables give operands and expected results as text, so they pass through parse
 * and to_string, and the arithmetic checks lean on the parsing ones. Arithmetic rounds half away
 * from zero and stops at the 64-bit bounds on overflow. A seeded random sweep compares
 * multiplication and division with plain wide-integer formulas, and the static_asserts require
 * parsing and multiplying to work in constant expressions.
 */
#include "sim/fixed/Fixed.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/Log.h"

namespace sim {
namespace {

// Constants in code are parsed at compile time.
static_assert(Fixed::from_text("0.8").raw() == 800'000'000);
// The magnitude is rounded before the sign applies: 17453292.51 units become 17453293, then the
// minus is put back.
static_assert(Fixed::from_text("-0.01745329251").raw() == -17'453'293);
static_assert((Fixed::from_int(3) * Fixed::from_text("0.5")).raw() == 1'500'000'000);

struct TextCase {
  const char* in;
  const char* out;
};

TEST(FixedTest, ParsesAndPrintsCanonicalText) {
  const TextCase cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"+0.000", "0"},
      {"1.50", "1.5"},
      {"15", "15"},
      {"0.8", "0.8"},
      {"-1.0", "-1"},
      {"007.250", "7.25"},
      {"+3", "3"},
      {"0.000000001", "0.000000001"},
      {"-0.000000001", "-0.000000001"},
      {"123456.789", "123456.789"},
      // The tenth fractional digit rounds half away from zero.
      {"0.0000000005", "0.000000001"},
      {"-0.0000000005", "-0.000000001"},
      {"0.0000000004999", "0"},
      {"-0.0000000004", "0"},
      {"0.01745329251", "0.017453293"},
      {"0.01745329249", "0.017453292"},
      {"1.9999999995", "2"},
      {"-1.9999999995", "-2"},
      // Out of range saturates at the 64-bit bounds.
      {"1000000000000", "9223372036.854775807"},
      {"-1000000000000", "-9223372036.854775808"},
      {"9223372036.854775807", "9223372036.854775807"},
      {"9223372036.854775808", "9223372036.854775807"},
      {"-9223372036.854775808", "-9223372036.854775808"},
      {"99999999999999999999999999999999999999999", "9223372036.854775807"},
      {"9223372036.8547758074", "9223372036.854775807"},
  };
  for (const TextCase& c : cases) {
    std::optional<Fixed> f = Fixed::parse(c.in);
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(f.has_value()) << c.in;
    EXPECT_EQ(f->to_string(), c.out) << c.in;
    // Canonical text reads back to the same value.
    EXPECT_EQ(Fixed::parse(f->to_string()), f) << c.in;
  }
}

TEST(FixedTest, RejectsMalformedText) {
  // parse is strict: a digit is needed on both sides of the point, only ASCII digits count, and
  // surrounding spaces are refused rather than trimmed.
  for (const char* bad : {"", "-", "+", ".", ".5", "5.", "1.2.3", " 1", "1 ", "1e3", "0x10", "--1", "1,5",
                          "abc", "1-", "inf", "nan", "١"}) {
    EXPECT_FALSE(Fixed::parse(bad).has_value()) << '"' << bad << '"';
  }
}

TEST(FixedTest, FromTextTrimsAndLogsMalformedConstants) {
  engine::LogCapture log;
  EXPECT_EQ(Fixed::from_text("  2.5\n"), Fixed::from_raw(2'500'000'000));
  EXPECT_TRUE(log.lines().empty());
  // A malformed constant does not stop the program: it reads as zero and leaves a log line quoting
  // the text.
  EXPECT_EQ(Fixed::from_text("2,5"), Fixed::zero());
  EXPECT_TRUE(log.contains("Fixed: malformed decimal \"2,5\""));
}

struct BinaryCase {
  const char* a;
  const char* b;
  const char* sum;
  const char* difference;
  const char* product;
  const char* quotient;
};

TEST(FixedTest, ArithmeticRoundsHalfAwayAndSaturates) {
  const BinaryCase cases[] = {
      {"0.1", "0.2", "0.3", "-0.1", "0.02", "0.5"},
      {"1.5", "-2", "-0.5", "3.5", "-3", "-0.75"},
      {"-1.5", "-2", "-3.5", "0.5", "3", "0.75"},
      {"1", "3", "4", "-2", "3", "0.333333333"},
      {"2", "3", "5", "-1", "6", "0.666666667"},
      {"-2", "3", "1", "-5", "-6", "-0.666666667"},
      // Products below one unit: 0.5 units rounds away from zero, symmetrically.
      {"0.000000001", "0.5", "0.500000001", "-0.499999999", "0.000000001", "0.000000002"},
      {"-0.000000001", "0.5", "0.499999999", "-0.500000001", "-0.000000001", "-0.000000002"},
      {"0.000000001", "0.4", "0.400000001", "-0.399999999", "0", "0.000000003"},
      // Division by zero gives zero.
      {"5", "0", "5", "5", "0", "0"},
      {"0", "0", "0", "0", "0", "0"},
      // Large operands take the 128-bit paths.
      {"123456.789", "1000", "124456.789", "122456.789", "123456789", "123.456789"},
      {"9000000000", "9000000000", "9223372036.854775807", "0", "9223372036.854775807", "1"},
      {"-9000000000", "9000000000", "0", "-9223372036.854775808", "-9223372036.854775808", "-1"},
      {"9000000000", "0.000000001", "9000000000.000000001", "8999999999.999999999", "9",
       "9223372036.854775807"},
      {"-9000000000", "0.000000001", "-8999999999.999999999", "-9000000000.000000001", "-9",
       "-9223372036.854775808"},
  };
  // Quotients round like products: 0.000000001 / 0.4 is 2.5 units, which becomes 3, while
  // 0.000000001 * 0.4 is 0.4 units, which becomes 0.
  for (const BinaryCase& c : cases) {
    const Fixed a = *Fixed::parse(c.a), b = *Fixed::parse(c.b);
    SCOPED_TRACE(std::string(c.a) + " , " + c.b);
    EXPECT_EQ((a + b).to_string(), c.sum);
    EXPECT_EQ((a - b).to_string(), c.difference);
    EXPECT_EQ((a * b).to_string(), c.product);
    EXPECT_EQ((b * a).to_string(), c.product);
    EXPECT_EQ((a / b).to_string(), c.quotient);
  }
}

// The fast product and quotient against the plain 128-bit formulas, over every magnitude.
TEST(FixedTest, ProductsAndQuotientsAreExactlyRounded) {
  using UWide = Fixed::UWide;
  constexpr UWide U = Fixed::UNITS_PER_ONE;
  std::uint64_t s = 7;
  // Draws a signed value of varied size. The top six bits of s give a width from 0 to 63, and the
  // shift keeps that many leading bits: width 4 means s starts 000100, so the value is 1. The
  // magnitude stays below 2^63, so negating it cannot overflow.
  auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    const int bits = static_cast<int>(s >> 58);
    const std::int64_t v = static_cast<std::int64_t>((s >> 1) >> (63 - bits));
    return (s & 2) ? -v : v;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t a = next(), b = next();
    // Can be true when a is 0 and b is negative; a zero magnitude must still compare equal to
    // plain zero.
    const bool negative = (a < 0) != (b < 0);
    const UWide ua = Fixed::magnitude(a), ub = Fixed::magnitude(b);
    // Adding half a unit before the truncating division rounds half up on the magnitude, which is
    // half away from zero once the sign is applied. Both magnitudes are below 2^63, so the product
    // fits in 128 bits.
    const Fixed product = Fixed::from_magnitude((ua * ub + U / 2) / U, negative);
    EXPECT_EQ(Fixed::from_raw(a) * Fixed::from_raw(b), product) << a << " * " << b;
    // Widths 0 to 3 yield zero, so zero divisors do occur and would divide by zero in the
    // reference formula.
    if (b != 0) {
      // Numerator and denominator are doubled so that half of an odd divisor stays exact: raw 2 /
      // 3 gives (4000000000 + 3) / 6 = 666666667.
      const Fixed quotient = Fixed::from_magnitude((2 * ua * U + ub) / (2 * ub), negative);
      EXPECT_EQ(Fixed::from_raw(a) / Fixed::from_raw(b), quotient) << a << " / " << b;
    }
  }
}

TEST(FixedTest, ExtremesSaturateInsteadOfWrapping) {
  const Fixed max = Fixed::max_value(), min = Fixed::min_value();
  // The negative bound has no positive counterpart in 64 bits, so its negation ends one unit
  // short, at max.
  EXPECT_EQ(-min, max);
  EXPECT_EQ(min - Fixed::one(), min);
  EXPECT_EQ(max + Fixed::one(), max);
  EXPECT_EQ(min * Fixed::from_int(-1), max);
  EXPECT_EQ(min * min, max);
  EXPECT_EQ(min / Fixed::from_raw(-1), max);
  // Multiplying by one must be exact even at the bounds, where the rounding term could otherwise
  // spill over.
  EXPECT_EQ(max * Fixed::one(), max);
  EXPECT_EQ(min * Fixed::one(), min);
  EXPECT_EQ(Fixed::from_int(INT64_MAX), max);
  EXPECT_EQ(Fixed::from_int(INT64_MIN), min);
  EXPECT_EQ(Fixed::from_int(-9'223'372'036).raw(), -9'223'372'036'000'000'000);
}

TEST(FixedTest, CompoundOperatorsMatchPlainOnes) {
  Fixed v = Fixed::from_text("2.5");
  // Running value: 2.5 + 1 = 3.5, * 0.5 = 1.75, - 0.25 = 1.5, / 3 = 0.5.
  v += Fixed::one();
  v *= Fixed::from_text("0.5");
  v -= Fixed::from_text("0.25");
  v /= Fixed::from_int(3);
  EXPECT_EQ(v.to_string(), "0.5");
  EXPECT_LT(Fixed::from_text("-0.1"), Fixed::zero());
  EXPECT_GT(Fixed::from_text("0.000000001"), Fixed::zero());
  EXPECT_EQ(Fixed::from_text("1.0"), Fixed::one());
}

// Rounding goes half away from zero, floor goes down and trunc goes towards zero, so -2.5 gives
// -3, -3 and -2. The results are plain integers, so rounding the largest value may give
// 9223372037, which Fixed itself cannot hold.
struct ToIntCase {
  const char* in;
  std::int64_t round, floor, trunc;
};

TEST(FixedTest, WholeNumberConversions) {
  const ToIntCase cases[] = {
      {"0", 0, 0, 0},
      {"2.5", 3, 2, 2},
      {"-2.5", -3, -3, -2},
      {"2.499999999", 2, 2, 2},
      {"-2.499999999", -2, -3, -2},
      {"-0.5", -1, -1, 0},
      {"0.5", 1, 0, 0},
      {"7", 7, 7, 7},
      {"-7", -7, -7, -7},
      {"-0.000000001", 0, -1, 0},
      {"9223372036.854775807", 9223372037, 9223372036, 9223372036},
      {"-9223372036.854775808", -9223372037, -9223372037, -9223372036},
  };
  for (const ToIntCase& c : cases) {
    const Fixed f = *Fixed::parse(c.in);
    EXPECT_EQ(f.to_int_round(), c.round) << c.in;
    EXPECT_EQ(f.to_int_floor(), c.floor) << c.in;
    EXPECT_EQ(f.to_int_trunc(), c.trunc) << c.in;
  }
}

}  // namespace
}  // namespace sim
