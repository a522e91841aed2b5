#pragma once
// A replay challenge's payload on the wire: the match data with its frames in the compact encoding,
// deflated in the zlib stream format. The payload comes from the other player, so inflating stops at
// a ceiling (64 MiB) and the result must decode, within bounds, to a dictionary.

#include <cstddef>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace net {

inline constexpr std::size_t MAX_CHALLENGE_INFLATED_BYTES = std::size_t{64} << 20;

engine::Bytes pack_challenge(const engine::Dictionary& payload);
// The payload, or why it is refused: not bytes, not a zlib stream, empty, larger than the ceiling
// once inflated, bytes after the stream, or not a dictionary once decoded.
engine::Expected<engine::Dictionary> unpack_challenge(
    const engine::Variant& compressed, std::size_t max_inflated = MAX_CHALLENGE_INFLATED_BYTES);

}  // namespace net
