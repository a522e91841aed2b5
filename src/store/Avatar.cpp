/*
 * Turns three loosely typed event arguments into a picture, or into nothing when one does not fit.
 */
#include "store/Avatar.h"

namespace store {

std::optional<Avatar> checked_avatar(const engine::Variant& avatar_id, const engine::Variant& size,
                                     const engine::Variant& data) {
  if (!avatar_id.is_int() || !size.is_int() || !data.is_bytes()) return std::nullopt;
  const std::int64_t edge = size.as_int();
  if (edge < 1 || edge > MAX_AVATAR_EDGE) return std::nullopt;
  // The edge bound above keeps this product small; 64 needs 16384 bytes.
  if (data.as_bytes().size() != static_cast<std::size_t>(edge * edge * 4)) return std::nullopt;
  return Avatar{avatar_id.as_int(), static_cast<int>(edge), data.as_bytes()};
}

}  // namespace store
