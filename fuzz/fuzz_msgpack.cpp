// Decodes arbitrary bytes; whatever decodes must re-encode canonically and decode back to the same value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/MsgPack.h"

namespace {

// NaN components make a colour or vector unequal to itself, so only the bytes can be compared then.
bool has_nan_component(const engine::Variant& v) {
  switch (v.type()) {
    case engine::Variant::Type::Color: {
      const engine::Color& c = v.as_color();
      return c.r != c.r || c.g != c.g || c.b != c.b || c.a != c.a;
    }
    case engine::Variant::Type::Vector2:
      return v.as_vector2().x != v.as_vector2().x || v.as_vector2().y != v.as_vector2().y;
    case engine::Variant::Type::Array:
      for (const engine::Variant& item : v.as_array()) {
        if (has_nan_component(item)) return true;
      }
      return false;
    case engine::Variant::Type::Dictionary:
      for (const auto& [key, item] : v.as_dictionary()) {
        if (has_nan_component(key) || has_nan_component(item)) return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::DecodeResult first = engine::decode_msgpack({data, size});
  if (!first) {
    if (first.error().empty()) std::abort();
    return 0;
  }
  const engine::Bytes canonical = engine::encode_msgpack(*first);
  const engine::DecodeResult second = engine::decode_msgpack(canonical);
  if (!second) std::abort();
  if (!(*second == *first) && !has_nan_component(*first)) std::abort();
  if (engine::encode_msgpack(*second) != canonical) std::abort();
  return 0;
}
