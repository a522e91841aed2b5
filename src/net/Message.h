#pragma once
// A remote call on the wire: the MessagePack array [method, [arguments...]]. Packets come from the
// peer, so decoding is bounded well below the engine's defaults: no message of the session is large.

#include <cstddef>
#include <span>
#include <string>

#include "engine/Expected.h"
#include "engine/MsgPack.h"
#include "engine/Variant.h"

namespace net {

inline constexpr std::size_t MAX_PACKET_BYTES = 64u << 10;
inline constexpr std::size_t MAX_METHOD_NAME_BYTES = 64;

struct RemoteCall {
  std::string method;
  engine::Array args;
};

engine::Bytes encode_call(const std::string& method, const engine::Array& args);
engine::Expected<RemoteCall> decode_call(std::span<const std::uint8_t> packet);

}  // namespace net
