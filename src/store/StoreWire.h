#pragma once
// The stand-in store's transport: each frame is a 4-byte big-endian length followed by one MessagePack
// dictionary. Requests are {"op", "args"}; answers {"ok": true, "result"} or {"ok": false, "error"}.
// Frames over MAX_FRAME_BYTES and bytes that do not decode to a dictionary are refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/Expected.h"
#include "engine/MsgPack.h"
#include "engine/Variant.h"

namespace store {

inline constexpr std::size_t MAX_FRAME_BYTES = 1u << 20;

engine::DecodeLimits wire_limits();
engine::Bytes encode_frame(const engine::Dictionary& message);
// Decodes one frame's body (without its length prefix).
engine::Expected<engine::Dictionary> decode_frame_body(std::span<const std::uint8_t> body);

// Blocking helpers on a connected socket; a timeout of 0 waits for ever.
engine::Expected<void> send_frame(int fd, const engine::Dictionary& message);
engine::Expected<engine::Dictionary> recv_frame(int fd, int timeout_ms);

// Collects bytes of a non-blocking stream and hands out whole frames.
class FrameReader {
 public:
  void feed(std::span<const std::uint8_t> bytes);
  // A whole frame, nothing while one is incomplete, or a failure (the stream is then unusable).
  std::optional<engine::Expected<engine::Dictionary>> next();

 private:
  engine::Bytes buffer_;
  bool broken_ = false;
};

}  // namespace store
