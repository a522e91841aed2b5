/*
 * Reduces a Variant to a 32-bit hash by feeding 64-bit words into a Hasher, the type tag first.
 * Containers hash their children first and absorb those results in iteration order. ValueHashList
 * and ValueHashDictionary do this step by step, and value_hash uses them itself, so hashes built
 * piecemeal agree with those of the whole value. Changing a constant, a tag or the order of words
 * changes the results.
 */
#include "engine/ValueHash.h"

#include <bit>
#include <cmath>

namespace engine {
namespace {

constexpr std::uint64_t START = 0xd1a6e55e9b9b1325ull;
// The three multipliers are odd, which makes each multiplication reversible modulo 2^64, so no
// state is lost in it.
constexpr std::uint64_t ABSORB_MULT = 0xcf0c26ef4243ed53ull;
constexpr std::uint64_t FINISH_MULT_1 = 0x5e6a0a2edd70e34dull;
constexpr std::uint64_t FINISH_MULT_2 = 0x4de45321ad915a37ull;

// Absorbed before the content, so the whole number 1, the real 1.0 and true start from different
// states.
enum Tag : std::uint64_t {
  TAG_NIL = 1,
  TAG_BOOL = 2,
  TAG_INT = 3,
  TAG_REAL = 4,
  TAG_TEXT = 5,
  TAG_COLOR = 6,
  TAG_VECTOR2 = 7,
  TAG_BYTES = 8,
  TAG_ARRAY = 9,
  TAG_DICTIONARY = 10,
};

class Hasher {
 public:
  explicit Hasher(Tag tag) { word(tag); }
  // Resumes a hash kept outside (ValueHashList, ValueHashDictionary).
  static Hasher resume(std::uint64_t state) { return Hasher(state); }
  std::uint64_t state() const { return h_; }

  void word(std::uint64_t w) {
    h_ = (h_ ^ w) * ABSORB_MULT;
    // Multiplication carries bits only upward; this brings the high half back into the low one.
    h_ ^= h_ >> 32;
  }
  // Byte order is fixed here rather than taken from the host.
  void bytes(const unsigned char* data, std::size_t n) {
    // The length goes first because the last word is padded with zeros: "a" and "a" followed by a
    // zero byte pack into the same word and differ only here.
    word(n);
    for (std::size_t i = 0; i < n; i += 8) {
      std::uint64_t w = 0;
      for (std::size_t k = 0; k < 8 && i + k < n; ++k)
        w |= static_cast<std::uint64_t>(data[i + k]) << (8 * k);
      word(w);
    }
  }
  void real(double d) {
    if (std::isnan(d)) {
      word(0x7ff8000000000000ull);  // NaN payloads are not portable
    } else if (d == 0.0) {
      word(0);  // -0.0 equals 0.0
    } else {
      word(std::bit_cast<std::uint64_t>(d));
    }
  }

  // Works on a copy of the state, so more words may be absorbed afterwards.
  std::uint32_t finish() const {
    std::uint64_t h = h_;
    h ^= h >> 31;
    h *= FINISH_MULT_1;
    h ^= h >> 29;
    h *= FINISH_MULT_2;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
  }

 private:
  // Sets the state without absorbing anything, unlike the Tag constructor.
  explicit Hasher(std::uint64_t state) : h_(state) {}

  std::uint64_t h_ = START;
};

// The count is absorbed before any element, so it must be known up front and equal the number of
// add calls for the result to match value_hash.
std::uint64_t begin_container(Tag tag, std::size_t count) {
  Hasher h(tag);
  h.word(count);
  return h.state();
}

std::uint64_t absorbed(std::uint64_t state, std::uint64_t w) {
  Hasher h = Hasher::resume(state);
  h.word(w);
  return h.state();
}

// Key and value keep separate halves: hashes 1 and 2 give 0x0000000100000002, and swapping them
// gives another word.
std::uint64_t entry_word(std::uint32_t key_hash, std::uint32_t value_hash) {
  return (static_cast<std::uint64_t>(key_hash) << 32) | value_hash;
}

}  // namespace

std::uint32_t value_hash_int(std::int64_t value) {
  Hasher h(TAG_INT);
  h.word(static_cast<std::uint64_t>(value));
  return h.finish();
}

std::uint32_t value_hash_text(std::string_view text) {
  Hasher h(TAG_TEXT);
  h.bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return h.finish();
}

ValueHashList::ValueHashList(std::size_t count) : h_(begin_container(TAG_ARRAY, count)) {}
void ValueHashList::add(std::uint32_t element_hash) { h_ = absorbed(h_, element_hash); }
std::uint32_t ValueHashList::finish() const { return Hasher::resume(h_).finish(); }

ValueHashDictionary::ValueHashDictionary(std::size_t count) : h_(begin_container(TAG_DICTIONARY, count)) {}
void ValueHashDictionary::add(std::uint32_t key_hash, std::uint32_t value_hash) {
  h_ = absorbed(h_, entry_word(key_hash, value_hash));
}
std::uint32_t ValueHashDictionary::finish() const { return Hasher::resume(h_).finish(); }

std::uint32_t value_hash(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Nil:
      return Hasher(TAG_NIL).finish();
    case Variant::Type::Bool: {
      Hasher h(TAG_BOOL);
      h.word(value.as_bool() ? 1 : 0);
      return h.finish();
    }
    case Variant::Type::Int:
      return value_hash_int(value.as_int());
    case Variant::Type::Real: {
      Hasher h(TAG_REAL);
      h.real(value.as_real());
      return h.finish();
    }
    case Variant::Type::String:
      return value_hash_text(value.as_string());
    case Variant::Type::Color: {
      const Color& c = value.as_color();
      Hasher h(TAG_COLOR);
      h.real(c.r);
      h.real(c.g);
      h.real(c.b);
      h.real(c.a);
      return h.finish();
    }
    case Variant::Type::Vector2: {
      const Vector2& v = value.as_vector2();
      Hasher h(TAG_VECTOR2);
      h.real(v.x);
      h.real(v.y);
      return h.finish();
    }
    case Variant::Type::Bytes: {
      const Bytes& b = value.as_bytes();
      Hasher h(TAG_BYTES);
      h.bytes(b.data(), b.size());
      return h.finish();
    }
    case Variant::Type::Array: {
      const Array& a = value.as_array();
      ValueHashList h(a.size());
      for (const Variant& item : a) h.add(value_hash(item));
      return h.finish();
    }
    case Variant::Type::Dictionary: {
      const Dictionary& d = value.as_dictionary();
      ValueHashDictionary h(d.size());
      // Entries count in the order the dictionary yields them; the same entries visited in another
      // order form another sequence of words.
      for (const auto& [k, v] : d) h.add(value_hash(k), value_hash(v));
      return h.finish();
    }
  }
  // A type outside the cases above hashes like null.
  return Hasher(TAG_NIL).finish();
}

}  // namespace engine
