#pragma once
// A member's picture as the store delivers it with avatar_loaded: an edge length and RGBA bytes.
// The bytes come from outside, so they are checked against the size before anything reads them.

#include <cstdint>
#include <optional>

#include "engine/Variant.h"

namespace store {

inline constexpr std::int64_t MAX_AVATAR_EDGE = 256;

struct Avatar {
  std::int64_t steam_id = 0;
  int size = 0;        // edge in pixels
  engine::Bytes rgba;  // size * size * 4 bytes
};

// The avatar_loaded arguments as a picture, or nothing when they do not make one.
std::optional<Avatar> checked_avatar(const engine::Variant& avatar_id, const engine::Variant& size,
                                     const engine::Variant& data);

}  // namespace store
