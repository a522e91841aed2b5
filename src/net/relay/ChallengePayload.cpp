#include "net/relay/ChallengePayload.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/MsgPack.h"

namespace net {

engine::Bytes pack_challenge(const engine::Dictionary& payload) {
  const engine::Bytes encoded = engine::encode_msgpack(payload);
  uLongf size = compressBound(static_cast<uLong>(encoded.size()));
  engine::Bytes out(size);
  if (compress2(out.data(), &size, encoded.data(), static_cast<uLong>(encoded.size()), Z_BEST_COMPRESSION) !=
      Z_OK)
    return {};
  out.resize(size);
  return out;
}

engine::Expected<engine::Dictionary> unpack_challenge(const engine::Variant& compressed,
                                                      std::size_t max_inflated) {
  if (!compressed.is_bytes()) return engine::fail("the challenge is not bytes");
  const engine::Bytes& in = compressed.as_bytes();
  if (in.size() > std::numeric_limits<uInt>::max()) return engine::fail("the challenge is too large");

  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return engine::fail("inflate could not start");
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  // Grows as the data comes, never past the ceiling (one byte more shows that it would go on).
  engine::Bytes out;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const std::size_t room = std::min<std::size_t>(std::size_t{1} << 20, max_inflated + 1 - out.size());
    if (room == 0) break;
    const std::size_t used = out.size();
    out.resize(used + room);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(used + (room - stream.avail_out));
    if (status != Z_OK && status != Z_STREAM_END) break;
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // cut short
  }
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (out.size() > max_inflated) return engine::fail("the challenge inflates past its ceiling");
  if (status != Z_STREAM_END) return engine::fail("the challenge is not a whole zlib stream");
  if (trailing) return engine::fail("the challenge has bytes after its stream");
  if (out.empty()) return engine::fail("the challenge is empty");

  engine::DecodeLimits limits;
  limits.max_bytes = max_inflated;
  limits.max_string_bytes = max_inflated;
  engine::DecodeResult decoded = engine::decode_msgpack(out, limits);
  if (!decoded) return engine::fail("the challenge does not decode: " + decoded.error());
  if (!decoded->is_dictionary()) return engine::fail("the challenge is not a record");
  return decoded->as_dictionary();
}

}  // namespace net
