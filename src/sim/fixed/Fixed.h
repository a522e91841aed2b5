#pragma once
// The one number type of simulated state: a signed 64-bit count of 10^-9 units. Every operation is plain
// integer arithmetic with 128-bit intermediates, so a result is the same on every machine and compiler.
//
// Rules that callers can rely on:
// - Results outside the 64-bit range saturate at max_value() / min_value() instead of wrapping.
// - Products and quotients are rounded to the nearest unit, halves away from zero, so (-a) * b is
//   always -(a * b) (short of saturation: the range has one more negative value).
// - Division by zero gives zero.
// - Equal values always print the same canonical text ("0", "0.8", "-1.5", "15").

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Fixed {
 public:
  // Units in one whole: the value is raw() / UNITS_PER_ONE.
  static constexpr std::int64_t UNITS_PER_ONE = 1'000'000'000;
  static constexpr int FRACTION_DIGITS = 9;

  constexpr Fixed() = default;

  static constexpr Fixed from_raw(std::int64_t raw) {
    Fixed f;
    f.raw_ = raw;
    return f;
  }
  // n as a value; beyond about +-9.2e9 it saturates.
  static constexpr Fixed from_int(std::int64_t n) { return saturate(static_cast<Wide>(n) * UNITS_PER_ONE); }
  static constexpr Fixed zero() { return from_raw(0); }
  static constexpr Fixed one() { return from_raw(UNITS_PER_ONE); }
  static constexpr Fixed max_value() { return from_raw(std::numeric_limits<std::int64_t>::max()); }
  static constexpr Fixed min_value() { return from_raw(std::numeric_limits<std::int64_t>::min()); }

  // Decimal text: an optional sign ('-' or '+'), at least one digit, and optionally '.' followed by at
  // least one digit. Digits past the ninth fractional one round half away from zero; values beyond the
  // range saturate ("1000000000000" reads as max_value()). Anything else (empty text, spaces, exponents,
  // a lone '.') gives nullopt.
  static constexpr std::optional<Fixed> parse(std::string_view text);
  // For constants in code and trusted settings: like parse, but surrounding white space is ignored and
  // malformed text gives zero (logged; in a constant expression it fails to compile).
  static constexpr Fixed from_text(std::string_view text);

  constexpr std::int64_t raw() const { return raw_; }

  // Canonical text: no exponent, no trailing fractional zeros, "0" for zero, '-' only when negative.
  std::string to_string() const;

  // Whole numbers from the value: nearest (halves away from zero), toward minus infinity, toward zero.
  constexpr std::int64_t to_int_round() const {
    const std::int64_t whole = raw_ / UNITS_PER_ONE;
    const std::int64_t rest = raw_ % UNITS_PER_ONE;
    if (rest >= UNITS_PER_ONE / 2) return whole + 1;
    if (rest <= -UNITS_PER_ONE / 2) return whole - 1;
    return whole;
  }
  constexpr std::int64_t to_int_floor() const {
    const std::int64_t whole = raw_ / UNITS_PER_ONE;
    return (raw_ % UNITS_PER_ONE < 0) ? whole - 1 : whole;
  }
  constexpr std::int64_t to_int_trunc() const { return raw_ / UNITS_PER_ONE; }
  constexpr bool is_zero() const { return raw_ == 0; }

  constexpr Fixed operator-() const {
    return raw_ == std::numeric_limits<std::int64_t>::min() ? max_value() : from_raw(-raw_);
  }
  friend constexpr Fixed operator+(Fixed a, Fixed b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a.raw_, b.raw_, &r)) return a.raw_ < 0 ? min_value() : max_value();
    return from_raw(r);
  }
  friend constexpr Fixed operator-(Fixed a, Fixed b) {
    std::int64_t r = 0;
    if (__builtin_sub_overflow(a.raw_, b.raw_, &r)) return a.raw_ < 0 ? min_value() : max_value();
    return from_raw(r);
  }
  friend constexpr Fixed operator*(Fixed a, Fixed b) { return mul_impl(a.raw_, b.raw_); }
  friend constexpr Fixed operator/(Fixed a, Fixed b) { return div_impl(a.raw_, b.raw_); }
  constexpr Fixed& operator+=(Fixed o) { return *this = *this + o; }
  constexpr Fixed& operator-=(Fixed o) { return *this = *this - o; }
  constexpr Fixed& operator*=(Fixed o) { return *this = *this * o; }
  constexpr Fixed& operator/=(Fixed o) { return *this = *this / o; }

  friend constexpr auto operator<=>(Fixed a, Fixed b) = default;
  friend constexpr bool operator==(Fixed a, Fixed b) = default;

  // 128-bit helpers shared with FixedMath.
  using Wide = __int128;
  using UWide = unsigned __int128;
  static constexpr Fixed saturate(Wide v) {
    if (v > static_cast<Wide>(std::numeric_limits<std::int64_t>::max())) return max_value();
    if (v < static_cast<Wide>(std::numeric_limits<std::int64_t>::min())) return min_value();
    return from_raw(static_cast<std::int64_t>(v));
  }
  // A magnitude with a sign back to a value, saturating.
  static constexpr Fixed from_magnitude(UWide mag, bool negative) {
    constexpr UWide limit = static_cast<UWide>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
      if (mag > limit + 1) return min_value();
      return from_raw(static_cast<std::int64_t>(-static_cast<Wide>(mag)));
    }
    return mag > limit ? max_value() : from_raw(static_cast<std::int64_t>(mag));
  }
  // The same for a 64-bit magnitude, without branches (signs of operands are as good as random).
  static constexpr Fixed signed_saturating(std::uint64_t mag, bool negative) {
    const std::uint64_t neg = negative ? 1 : 0;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + neg;
    const std::uint64_t m = mag < limit ? mag : limit;
    return from_raw(static_cast<std::int64_t>((m ^ (0 - neg)) + neg));
  }
  static constexpr std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  }

 private:
  static constexpr std::uint64_t U = UNITS_PER_ONE;

  // a b / 10^9, rounded once with halves away from zero, without a 128-bit division. The product is
  // offset by 2^63 * 10^9 so that every result in range has a non-negative p below 2^64 * 10^9; with
  // p = h 2^63 + l and 2^63 = A 10^9 + B, p / 10^9 = h A + (h B + l) / 10^9, where h B + l fits 64 bits.
  // Taking 1 from negative products (ab >> 127) before the floor turns half-up into half-away-from-zero.
  static constexpr Fixed mul_impl(std::int64_t a, std::int64_t b) {
    constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
    constexpr std::uint64_t A = TOP / U, B = TOP - A * U;
    constexpr Wide OFFSET = static_cast<Wide>(TOP) * U;
    const Wide ab = static_cast<Wide>(a) * b;
    const Wide p = ab + (ab >> 127) + (OFFSET + U / 2);
    const std::uint64_t h = static_cast<std::uint64_t>(p >> 63);
    if (h >= 2 * U) return p < 0 ? min_value() : max_value();
    const std::uint64_t l = static_cast<std::uint64_t>(p) & (TOP - 1);
    const std::uint64_t q = h * A + (h * B + l) / U;
    return from_raw(static_cast<std::int64_t>(q ^ TOP));
  }
  static constexpr Fixed div_impl(std::int64_t a, std::int64_t b) {
    if (b == 0) return zero();
    const std::uint64_t ua = magnitude(a), ub = magnitude(b);
    const bool negative = (a < 0) != (b < 0);
    // Small dividends (|a| < ~18.4) fit the scaled numerator in 64 bits.
    if (ua <= std::numeric_limits<std::uint64_t>::max() / U) {
      const std::uint64_t n = ua * U;
      const std::uint64_t q = n / ub, r = n % ub;
      return signed_saturating(q + (r >= ub - r ? 1 : 0), negative);
    }
    const UWide n = static_cast<UWide>(ua) * U;
    const UWide q = n / ub;
    const std::uint64_t r = static_cast<std::uint64_t>(n % ub);
    return from_magnitude(q + (r >= ub - r ? 1 : 0), negative);
  }
  static void report_bad_constant(std::string_view text);

  std::int64_t raw_ = 0;
};

std::ostream& operator<<(std::ostream& os, Fixed f);

constexpr std::optional<Fixed> Fixed::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  constexpr UWide cap = static_cast<UWide>(1) << 64;  // well past either bound, so saturation still shows
  UWide whole = 0;
  const std::size_t whole_start = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
    if (whole > cap) whole = cap;
  }
  if (i == whole_start) return std::nullopt;
  std::uint64_t fraction = 0;
  bool round_up = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction_start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      const std::size_t pos = i - fraction_start;
      if (pos < FRACTION_DIGITS) {
        fraction = fraction * 10 + static_cast<unsigned>(text[i] - '0');
      } else if (pos == FRACTION_DIGITS) {
        round_up = text[i] >= '5';
      }
    }
    if (i == fraction_start) return std::nullopt;
    for (std::size_t pos = i - fraction_start; pos < FRACTION_DIGITS; ++pos) fraction *= 10;
  }
  if (i != text.size()) return std::nullopt;
  const UWide mag = whole * U + fraction + (round_up ? 1 : 0);
  return from_magnitude(mag, negative);
}

constexpr Fixed Fixed::from_text(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  if (std::optional<Fixed> f = parse(text)) return *f;
  report_bad_constant(text);  // not constexpr: a bad constant in a constant expression fails to compile
  return zero();
}

}  // namespace sim
