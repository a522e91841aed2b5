#pragma once
// The game's own 32-bit value hash. It seeds and reseeds the simulation's generators, so its results are
// baked into every replay: they must be the same on every machine and in every build, forever. The golden
// values in the tests freeze it; never change the algorithm or a constant.
//
// All arithmetic is on an unsigned 64-bit state h, modulo 2^64:
//   start:        h = 0xd1a6e55e9b9b1325, then absorb(tag)
//   absorb(w):    h = (h ^ w) * 0xcf0c26ef4243ed53;  h ^= h >> 32
//   finish:       h ^= h >> 31;  h *= 0x5e6a0a2edd70e34d;  h ^= h >> 29;  h *= 0x4de45321ad915a37;
//                 h ^= h >> 32;  the result is the low 32 bits of h
// Each absorb step and the finish steps are invertible, so distinct single words never collide before
// the final cut to 32 bits, and neighbouring whole numbers (seed, seed + 1) give unrelated hashes.
//
// Tags and the words absorbed after the tag:
//   nil 1: none               bool 2: 0 or 1               whole number 3: the value (two's complement)
//   real 4: the IEEE-754 bits, with -0.0 taken as 0.0 and every NaN as 0x7ff8000000000000
//   text 5: the byte count, then the UTF-8 bytes in 8-byte little-endian words, the last one padded
//           with zero bytes
//   colour 6: r, g, b, a as reals    vector 7: x, y as reals    bytes 8: as text
//   list 9: the element count, then value_hash of each element, in order
//   dictionary 10: the entry count, then per entry, in order, (value_hash(key) << 32) | value_hash(value)
// The tag keeps kinds apart: the whole number 1, the real 1.0 and the text "1" all hash differently.
// Lists and dictionaries hash their order: [1, 2] and [2, 1] differ.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Variant.h"

namespace engine {

std::uint32_t value_hash(const Variant& value);

// Equal to value_hash of a whole-number, respectively text, Variant, without building one.
std::uint32_t value_hash_int(std::int64_t value);
std::uint32_t value_hash_text(std::string_view text);

// value_hash of a list, respectively dictionary, from the hashes of its parts fed in order, without
// building it: for values put together only to be hashed. `count` is the size the built value would
// have; a different number of parts gives another hash.
class ValueHashList {
 public:
  explicit ValueHashList(std::size_t count);
  void add(std::uint32_t element_hash);
  std::uint32_t finish() const;

 private:
  std::uint64_t h_;
};

class ValueHashDictionary {
 public:
  explicit ValueHashDictionary(std::size_t count);
  void add(std::uint32_t key_hash, std::uint32_t value_hash);
  std::uint32_t finish() const;

 private:
  std::uint64_t h_;
};

}  // namespace engine
