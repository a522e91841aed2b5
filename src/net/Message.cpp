#include "net/Message.h"

namespace net {

engine::Bytes encode_call(const std::string& method, const engine::Array& args) {
  return engine::encode_msgpack(engine::Array{method, args});
}

engine::Expected<RemoteCall> decode_call(std::span<const std::uint8_t> packet) {
  if (packet.size() > MAX_PACKET_BYTES)
    return engine::fail("packet of " + std::to_string(packet.size()) + " bytes is too large");
  engine::DecodeLimits limits;
  limits.max_bytes = MAX_PACKET_BYTES;
  limits.max_depth = 16;
  limits.max_container_elements = 1024;
  limits.max_total_elements = 8192;
  limits.max_string_bytes = 16u << 10;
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
