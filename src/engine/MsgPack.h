#pragma once
// The compact typed encoding of Variant (replays, styles, packets, commitments): MessagePack.
//
// Encoding is canonical, so equal values give equal bytes on every machine:
//   whole numbers  the shortest form: positive fixint, uint8..uint64 for >= 0; negative fixint,
//                  int8..int64 for < 0
//   reals          always float64, bit for bit (-0.0 and NaN payloads kept, since reals compare bitwise),
//                  also when they hold a whole value, so 1 and 1.0 stay apart
//   texts          fixstr / str8 / str16 / str32;  bytes: bin8 / bin16 / bin32
//   arrays, maps   shortest headers; maps in insertion order with typed keys (1 and "1" stay apart)
//   Color          ext type 1, 32 bytes: r, g, b, a as big-endian float64 (ext8 header)
//   Vector2        ext type 2, 16 bytes: x, y as big-endian float64 (fixext16)
// Colour and vector components compare with ==, so -0.0 is written as 0.0 there.
//
// Decoding is for untrusted bytes: it is bounded by DecodeLimits, iterative (deep nesting cannot exhaust
// the stack), never allocates from a length field before the input shows the bytes exist, and answers
// every bad input with an error text. It accepts the non-shortest forms of numbers, texts and headers,
// and float32 (widened); it rejects uint64 above INT64_MAX, unknown type bytes and extension types,
// extensions of the wrong length, container map keys, duplicate map keys, texts that are not UTF-8 and
// trailing bytes. Element limits count the lengths that headers declare, so a hostile header is refused
// before anything is read for it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace engine {

inline constexpr std::int8_t MSGPACK_EXT_COLOR = 1;
inline constexpr std::int8_t MSGPACK_EXT_VECTOR2 = 2;

struct DecodeLimits {
  std::size_t max_bytes = 16u << 20;              // whole input
  std::size_t max_depth = 64;                     // containers open at once
  std::size_t max_container_elements = 1u << 20;  // elements of one array, entries of one map
  std::size_t max_total_elements = 4u << 20;      // all array elements and map entries together
  std::size_t max_string_bytes = 16u << 20;       // one text or byte string
};

using DecodeResult = Expected<Variant>;

Bytes encode_msgpack(const Variant& value);
// Appends the encoding to `out` (for packets and files built from several parts).
void encode_msgpack_append(const Variant& value, Bytes& out);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool is_valid_utf8(std::string_view s);

// Decodes exactly one value that must fill the whole input.
DecodeResult decode_msgpack(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

}  // namespace engine
