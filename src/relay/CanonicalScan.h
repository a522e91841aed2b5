#pragma once
// Whether bytes are one value exactly as the engine's codec would encode it (MessagePack in its
// canonical form, engine/MsgPack.h), within the decoder's limits. A relayed call whose arguments
// pass is passed on as its bytes, which are then what decoding and encoding again would give.
// Anything that does not pass (a longer form, float32, a bad or unknown byte) goes the general way,
// where it is decoded, checked and encoded, or refused.

#include <cstddef>
#include <cstdint>
#include <span>

namespace relay {

struct ScanLimits {
  std::size_t max_depth = 32;                   // containers open at once, counting those around
  std::size_t max_container_elements = 1u << 16;
  std::size_t max_total_elements = 1u << 18;    // counting those already spent around
  std::size_t max_string_bytes = 1u << 20;
};

// `depth` and `total` are what the surrounding containers have used.
bool is_canonical_value(std::span<const std::uint8_t> bytes, const ScanLimits& limits, std::size_t depth,
                        std::size_t total);

}  // namespace relay
