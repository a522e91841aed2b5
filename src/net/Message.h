#pragma once
// A remote call on the wire: the MessagePack array [method, [arguments...]]. Packets come from the
// peer, so decoding is bounded well below the engine's defaults: no message of the session is large
// but the one that carries a whole match's replay frames, which has bounds of its own.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/Expected.h"
#include "engine/MsgPack.h"
#include "engine/Variant.h"

namespace net {

inline constexpr std::size_t MAX_PACKET_BYTES = 64u << 10;
inline constexpr std::size_t MAX_METHOD_NAME_BYTES = 64;
// The call that carries the replay frames of a resynchronisation, and its bound.
inline constexpr std::string_view RECORD_CALL = "send_opponent_replay_for_resim";
inline constexpr std::size_t MAX_RECORD_PACKET_BYTES = 4u << 20;

struct RemoteCall {
  std::string method;
  engine::Array args;
};

engine::Bytes encode_call(const std::string& method, const engine::Array& args);
engine::Expected<RemoteCall> decode_call(std::span<const std::uint8_t> packet);

}  // namespace net
