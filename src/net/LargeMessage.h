#pragma once
// Calls too large for one packet of a link travel as a run of parts: the encoded call deflated (zlib
// stream) and cut into pieces, each the call [PART_CALL, [index, count, bytes]]. Links are reliable
// and ordered, so the parts of one message come one after another; the receiver takes them only in
// order, under a total ceiling, and inflates the whole under the same ceiling before the call inside
// is decoded and checked as any other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace net {

inline constexpr std::string_view PART_CALL = "receive_message_part";
// The deflated bytes one part carries: well inside the smallest link's packet (the direct link's 64 KiB).
inline constexpr std::size_t MESSAGE_PART_BYTES = 48u << 10;
// The ceiling of one message sent in parts, deflated and inflated: the largest call of the session.
inline constexpr std::size_t MAX_LARGE_MESSAGE_BYTES = 4u << 20;
inline constexpr std::size_t MAX_MESSAGE_PARTS =
    (MAX_LARGE_MESSAGE_BYTES + MESSAGE_PART_BYTES - 1) / MESSAGE_PART_BYTES;

engine::Bytes deflate_bytes(std::span<const std::uint8_t> in);
// The inflated bytes, or why not: not a whole zlib stream, bytes after it, empty, or past the ceiling.
engine::Expected<engine::Bytes> inflate_bytes(std::span<const std::uint8_t> in, std::size_t max_inflated);

// The part calls that carry this encoded call, or why it cannot go: past the ceiling.
engine::Expected<std::vector<engine::Bytes>> split_message(std::span<const std::uint8_t> packet);

// Puts one sender's parts back together.
class MessageAssembler {
 public:
  // Takes the arguments of one part call: nothing while the message is incomplete, the encoded call
  // once its last part is in, or why the part is refused (the message so far is then dropped).
  engine::Expected<std::optional<engine::Bytes>> take(const engine::Array& args);
  void reset();
  bool pending() const { return count_ != 0; }

 private:
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  engine::Bytes packed_;
};

}  // namespace net
