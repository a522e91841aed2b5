#include "net/Message.h"

#include <algorithm>

#include "net/LargeMessage.h"

namespace net {

engine::Bytes encode_call(const std::string& method, const engine::Array& args) {
  return engine::encode_msgpack(engine::Array{method, args});
}

namespace {

// Whether the packet starts as the call of this name: [name, ...] (names under 32 bytes).
bool is_call_of(std::span<const std::uint8_t> packet, std::string_view name) {
  constexpr std::uint8_t ARRAY_OF_TWO = 0x92, FIXSTR = 0xa0;
  const std::size_t n = name.size();
  if (packet.size() < n + 2 || packet[0] != ARRAY_OF_TWO || packet[1] != (FIXSTR | n)) return false;
  return std::equal(name.begin(), name.end(), packet.begin() + 2);
}

}  // namespace

engine::Expected<RemoteCall> decode_call(std::span<const std::uint8_t> packet) {
  const bool record = is_call_of(packet, RECORD_CALL);
  const bool challenge = !record && is_call_of(packet, CHALLENGE_CALL);
  // A spectator's acceptance carries the watched match's replay packed, as one byte string.
  const bool accept = !record && !challenge && is_call_of(packet, SPECTATE_ACCEPT_CALL);
  // A spectator's update may carry a whole side again (after a resync took turns back).
  const bool update = !record && !challenge && !accept && is_call_of(packet, SPECTATOR_UPDATE_CALL);
  const bool part = !record && !challenge && !accept && !update && is_call_of(packet, PART_CALL);
  const bool packed = challenge || accept;
  const bool frames = record || update;
  // A pick and a match carry style records, which the style check bounds on arrival: room for two of
  // the largest it takes, modifier chains of MAX_MODIFIERS names included. The watched match's record
  // carries them too.
  const bool styled = !record && !packed && !update && !part &&
                      (is_call_of(packet, STYLE_PICK_CALL) || is_call_of(packet, MATCH_DATA_CALL));
  const std::size_t max_bytes = record             ? MAX_RECORD_PACKET_BYTES
                                : packed || update ? MAX_CHALLENGE_PACKET_BYTES
                                : styled           ? MAX_STYLED_PACKET_BYTES
                                                   : MAX_PACKET_BYTES;
  if (packet.size() > max_bytes)
    return engine::fail("packet of " + std::to_string(packet.size()) + " bytes is too large");
  engine::DecodeLimits limits;
  limits.max_bytes = max_bytes;
  limits.max_depth = 16;
  // A frames record holds a side's every action: up to one a tick for the longest match.
  limits.max_container_elements = frames ? 65536 : styled || accept ? 4096 : 1024;
  limits.max_total_elements = frames ? (1u << 20) : styled || accept ? 32768 : 8192;
  // A challenge's replay comes packed, as one byte string; so do a message's parts.
  limits.max_string_bytes = packed ? MAX_CHALLENGE_PACKET_BYTES : part ? MESSAGE_PART_BYTES : 16u << 10;
  engine::DecodeResult decoded = engine::decode_msgpack(packet, limits);
  if (!decoded) return engine::fail("undecodable packet: " + decoded.error());
  const engine::Variant& value = *decoded;
  if (!value.is_array() || value.as_array().size() != 2 || !value.as_array()[0].is_string() ||
      !value.as_array()[1].is_array())
    return engine::fail("packet is not [method, arguments]");
  const std::string& method = value.as_array()[0].as_string();
  if (method.empty() || method.size() > MAX_METHOD_NAME_BYTES)
    return engine::fail("method name of a bad length");
  return RemoteCall{method, value.as_array()[1].as_array()};
}

}  // namespace net
