/*
 * Turns a challenge dictionary into deflated MessagePack and back, checking each stage on the way
 * in and returning the first failure as text.
 */
#include "net/relay/ChallengePayload.h"

#include "engine/MsgPack.h"
#include "net/LargeMessage.h"

namespace net {

engine::Bytes pack_challenge(const engine::Dictionary& payload) {
  return deflate_bytes(engine::encode_msgpack(payload));
}

engine::Expected<engine::Dictionary> unpack_challenge(const engine::Variant& compressed,
                                                      std::size_t max_inflated) {
  if (!compressed.is_bytes()) return engine::fail("the challenge is not bytes");
  engine::Expected<engine::Bytes> out = inflate_bytes(compressed.as_bytes(), max_inflated);
  if (!out) return engine::fail("the challenge " + out.error());

  // The inflated size is already held to max_inflated, so the decoder gets the same figure for the
  // total and for one string: a single string may fill nearly the whole payload.
  engine::DecodeLimits limits;
  limits.max_bytes = max_inflated;
  limits.max_string_bytes = max_inflated;
  engine::DecodeResult decoded = engine::decode_msgpack(*out, limits);
  if (!decoded) return engine::fail("the challenge does not decode: " + decoded.error());
  if (!decoded->is_dictionary()) return engine::fail("the challenge is not a record");
  return decoded->as_dictionary();
}

}  // namespace net
