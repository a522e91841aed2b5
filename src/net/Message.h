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
#include "sim/style/StyleRecord.h"

namespace net {

inline constexpr std::size_t MAX_PACKET_BYTES = 64u << 10;
inline constexpr std::size_t MAX_METHOD_NAME_BYTES = 64;
// The call that carries the replay frames of a resynchronisation, and its bound.
inline constexpr std::string_view RECORD_CALL = "send_opponent_replay_for_resim";
inline constexpr std::size_t MAX_RECORD_PACKET_BYTES = 4u << 20;
// The call that carries a replay challenge's packed replay travels as one relay message, which the
// relay server caps at MAX_RELAY_MESSAGE_BYTES; the relay call around it takes the rest.
inline constexpr std::string_view CHALLENGE_CALL = "receive_relay_replay_challenge";
inline constexpr std::size_t MAX_RELAY_MESSAGE_BYTES = 1u << 20;
inline constexpr std::size_t MAX_CHALLENGE_PACKET_BYTES = MAX_RELAY_MESSAGE_BYTES - 64;

// The relay server's acceptance of a spectator, with the watched match: one relay message too.
inline constexpr std::string_view SPECTATE_ACCEPT_CALL = "spectate_accept";
// The calls that carry style records (a side's pick, the host's match) and their bound: two of the
// largest styles the style check takes, and the rest of the call. Larger than one packet of a link, so
// they travel in parts (LargeMessage.h).
inline constexpr std::string_view STYLE_PICK_CALL = "sync_character_selection";
inline constexpr std::string_view MATCH_DATA_CALL = "send_match_data";
inline constexpr std::size_t MAX_STYLED_PACKET_BYTES = 2 * sim::MAX_STYLE_BYTES + MAX_PACKET_BYTES;

// What the players push to spectators: new frames, or a whole side again after a cut-back.
inline constexpr std::string_view SPECTATOR_UPDATE_CALL = "spectator_replay_update";

struct RemoteCall {
  std::string method;
  engine::Array args;
};

engine::Bytes encode_call(const std::string& method, const engine::Array& args);
engine::Expected<RemoteCall> decode_call(std::span<const std::uint8_t> packet);

}  // namespace net
