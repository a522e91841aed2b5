/*
 * Walks MessagePack bytes from front to back without building any values, and accepts them only if
 * each length, number and container has the one form allowed for it. The lead byte picks the
 * check, and containers recurse through the same dispatch one level deeper. All levels share one
 * read position and one running element count. The first refusal ends the whole scan and nothing
 * is rewound, so a scanner serves for a single run.
 */
#include "relay/CanonicalScan.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/MsgPack.h"

namespace relay {

namespace {

// Map keys are checked for twins by their bytes (canonical bytes are equal exactly when the keys
// are); a map with more keys than this goes the general way.
constexpr std::size_t MAX_SCANNED_KEYS = 32;

class Scanner {
 public:
  Scanner(std::span<const std::uint8_t> bytes, const ScanLimits& limits, std::size_t total)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()), limits_(limits), total_(total) {}

  // Bytes left over after the value refuse it too, so two values in a row do not pass.
  bool whole(std::size_t depth) { return value(depth) && p_ == end_; }

 private:
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  // Bytes 01 2c with n = 2 give 300. When too few bytes are left, neither `out` nor the position
  // changes.
  bool big_endian(std::size_t n, std::uint64_t& out) {
    if (left() < n) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) out = (out << 8) | p_[i];
    p_ += n;
    return true;
  }

  bool skip(std::size_t n) {
    if (left() < n) return false;
    p_ += n;
    return true;
  }

  // The length is checked against the bytes left before the view is formed, so the UTF-8 check
  // never reads past the end.
  bool text(std::size_t n) {
    if (n > limits_.max_string_bytes || left() < n ||
        !engine::is_valid_utf8(std::string_view(reinterpret_cast<const char*>(p_), n)))
      return false;
    p_ += n;
    return true;
  }

  // Compares the big-endian bytes of a float64, where -0.0 is the sign bit alone. The caller makes
  // sure eight bytes are there.
  bool real_bits_not_minus_zero(const std::uint8_t* at) {
    static const std::uint8_t minus_zero[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    return std::memcmp(at, minus_zero, 8) != 0;
  }

  // Components of colours and vectors are written with -0.0 as 0.0.
  bool components(std::size_t count) {
    if (left() < count * 8) return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!real_bits_not_minus_zero(p_ + 8 * i)) return false;
    p_ += count * 8;
    return true;
  }

  // Runs before any element is read, so a huge claimed count is refused without looping. With
  // max_depth 32, containers pass at depths 0 to 31, which also bounds the recursion. The
  // subtraction relies on total_ starting within its limit; the count is added only once all
  // checks have passed. A map counts each pair once.
  bool open(std::uint64_t count, std::size_t depth) {
    return depth < limits_.max_depth && count <= limits_.max_container_elements &&
           count <= limits_.max_total_elements - total_ && (total_ += count, true);
  }

  bool array(std::uint64_t count, std::size_t depth) {
    if (!open(count, depth)) return false;
    for (std::uint64_t i = 0; i < count; ++i)
      if (!value(depth + 1)) return false;
    return true;
  }

  bool map(std::uint64_t count, std::size_t depth) {
    if (count > MAX_SCANNED_KEYS || !open(count, depth)) return false;
    std::span<const std::uint8_t> keys[MAX_SCANNED_KEYS];
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* key = p_;
      if (left() == 0) return false;
      const std::uint8_t type = *p_;
      // A container is no key.
      if ((type >= 0x80 && type <= 0x9f) || (type >= 0xdc && type <= 0xdf)) return false;
      if (!value(depth + 1)) return false;
      // The key's span is whatever value() consumed, lead byte included. Comparing it with all
      // earlier keys takes at most 496 comparisons for 32 keys.
      keys[i] = {key, static_cast<std::size_t>(p_ - key)};
      for (std::uint64_t k = 0; k < i; ++k)
        if (std::equal(keys[k].begin(), keys[k].end(), keys[i].begin(), keys[i].end())) return false;
      if (!value(depth + 1)) return false;
    }
    return true;
  }

  bool value(std::size_t depth) {
    if (left() == 0) return false;
    const std::uint8_t type = *p_++;
    std::uint64_t n = 0;
    if (type <= 0x7f || type >= 0xe0) return true;  // fixints
    if (type >= 0xa0 && type <= 0xbf) return text(type & 0x1fu);
    if (type >= 0x90 && type <= 0x9f) return array(type & 0x0fu, depth);
    if (type >= 0x80 && type <= 0x8f) return map(type & 0x0fu, depth);
    switch (type) {
      case 0xc0:
      case 0xc2:
      case 0xc3:
        return true;
      // Whole numbers in the shortest form only.
      case 0xcc:
        // cc 7f is refused because 127 fits the single byte 7f; cc 80, which is 128, passes.
        return big_endian(1, n) && n >= 0x80;
      case 0xcd:
        return big_endian(2, n) && n >= 0x100;
      case 0xce:
        return big_endian(4, n) && n >= 0x10000;
      case 0xcf:
        // Values above INT64_MAX are refused, as they do not fit a signed 64-bit number.
        return big_endian(8, n) && n >= (1ull << 32) && n <= static_cast<std::uint64_t>(INT64_MAX);
      case 0xd0:
        // The cast restores the sign: d0 df is -33 and passes, while d0 e0 is -32, which the
        // single byte e0 already holds.
        return big_endian(1, n) && static_cast<std::int8_t>(n) < -32;
      case 0xd1:
        return big_endian(2, n) && static_cast<std::int16_t>(n) < -128;
      case 0xd2:
        return big_endian(4, n) && static_cast<std::int32_t>(n) < -32768;
      case 0xd3:
        return big_endian(8, n) && static_cast<std::int64_t>(n) < -(1ll << 31);
      case 0xcb:
        // Any eight bytes pass here; minus zero is refused only inside colours and vectors.
        return skip(8);
      case 0xd9:
        return big_endian(1, n) && n >= 32 && text(n);
      case 0xda:
        return big_endian(2, n) && n >= 0x100 && text(n);
      case 0xdb:
        return big_endian(4, n) && n >= 0x10000 && text(n);
      case 0xc4:
        // No lower bound, since byte strings have no shorter form than this one, even when empty.
        return big_endian(1, n) && n <= limits_.max_string_bytes && skip(n);
      case 0xc5:
        return big_endian(2, n) && n >= 0x100 && n <= limits_.max_string_bytes && skip(n);
      case 0xc6:
        return big_endian(4, n) && n >= 0x10000 && n <= limits_.max_string_bytes && skip(n);
      case 0xdc:
        return big_endian(2, n) && n >= 16 && array(n, depth);
      case 0xdd:
        // With the default limits only a count of exactly 65536 gets through, being both the
        // smallest for this form and the largest open() allows.
        return big_endian(4, n) && n >= 0x10000 && array(n, depth);
      case 0xde:
        return big_endian(2, n) && n >= 16 && map(n, depth);
      case 0xdf:
        return big_endian(4, n) && n >= 0x10000 && map(n, depth);
      // A colour: ext8 of 32 bytes, type 1. A vector: fixext16, type 2.
      case 0xc7:
        return left() >= 2 && p_[0] == 32 && p_[1] == 1 && skip(2) && components(4);
      case 0xd8:
        return left() >= 1 && p_[0] == 2 && skip(1) && components(2);
      default:
        return false;  // float32, other extensions, 0xc1
    }
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  const ScanLimits& limits_;
  std::size_t total_;
};

}  // namespace

// A value already inside three containers is passed with depth 3, so the limits hold for the
// message as a whole.
bool is_canonical_value(std::span<const std::uint8_t> bytes, const ScanLimits& limits, std::size_t depth,
                        std::size_t total) {
  return Scanner(bytes, limits, total).whole(depth);
}

}  // namespace relay
