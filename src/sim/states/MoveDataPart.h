#pragma once
// A whole-number part of a move's data ({x, y} and the like), clamped to -100 .. 100; 0 when absent.

#include <algorithm>
#include <cstdint>

#include "engine/Variant.h"

namespace sim {

inline std::int64_t data_part(const engine::Variant& data, const char* key) {
  if (!data.is_dictionary()) return 0;
  const engine::Variant v = data.as_dictionary().get(key);
  return v.is_int() ? std::clamp<std::int64_t>(v.as_int(), -100, 100) : 0;
}

}  // namespace sim
