/*
 * Writes a Fixed as canonical text using integer arithmetic, and logs malformed constants.
 */
#include "sim/fixed/Fixed.h"

#include <ostream>

#include "engine/Log.h"

namespace sim {

std::string Fixed::to_string() const {
  if (raw_ == 0) return "0";
  // Unsigned, because the lowest raw value has no positive signed counterpart.
  const std::uint64_t mag = magnitude(raw_);
  std::uint64_t whole = mag / U;
  std::uint64_t fraction = mag % U;

  // Filled from the right: at most 1 sign + 10 whole digits + '.' + 9 fractional digits.
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  if (fraction != 0) {
    int digits = FRACTION_DIGITS;
    // 0.05 has fraction 50000000, stripped to 5 with digits 2; that count makes the next loop
    // write the leading zero too.
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    for (; digits > 0; --digits) {
      *--p = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--p = '.';
  }
  // Runs at least once, so 0.8 gets its 0 before the point.
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (raw_ < 0) *--p = '-';
  return std::string(p, end);
}

void Fixed::report_bad_constant(std::string_view text) {
  engine::log_error("Fixed", "malformed decimal \"" + std::string(text) + "\" read as 0");
}

std::ostream& operator<<(std::ostream& os, Fixed f) { return os << f.to_string(); }

}  // namespace sim
