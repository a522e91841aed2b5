/*
 * Carries a call too large for one packet. split_message() deflates the encoded call and cuts it
 * into numbered part calls; a MessageAssembler at the other end collects the pieces up to the last
 * one and inflates them back into the encoded call. Its expected count, next index and collected
 * bytes belong together: a refused part clears all three, so the sender has to begin again at
 * index 0.
 */
#include "net/LargeMessage.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "net/Message.h"

namespace net {

// An empty result means failure: a zlib stream has a header and a checksum even for empty input.
// compressBound() gives the worst-case size for the buffer, and compress2() then writes the true
// size into the same variable.
engine::Bytes deflate_bytes(std::span<const std::uint8_t> in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  engine::Bytes out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

engine::Expected<engine::Bytes> inflate_bytes(std::span<const std::uint8_t> in, std::size_t max_inflated) {
  if (in.size() > std::numeric_limits<uInt>::max()) return engine::fail("is too large");
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return engine::fail("inflate could not start");
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  // Grows as the data comes, never past the ceiling (one byte more shows that it would go on).
  engine::Bytes out;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    // With a ceiling of 4 MiB, four rounds can add 1 MiB each and a fifth gets a single byte. A
    // stream of exactly 4 MiB uses that round to reach its end; a longer one fills the byte and is
    // refused below.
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
  // Checked first, because a stream stopped at the ceiling has not ended either and may have input
  // left, so the later checks would give the wrong reason.
  if (out.size() > max_inflated) return engine::fail("inflates past its ceiling");
  if (status != Z_STREAM_END) return engine::fail("is not a whole zlib stream");
  if (trailing) return engine::fail("has bytes after its stream");
  if (out.empty()) return engine::fail("is empty");
  return out;
}

engine::Expected<std::vector<engine::Bytes>> split_message(std::span<const std::uint8_t> packet) {
  if (packet.size() > MAX_LARGE_MESSAGE_BYTES)
    return engine::fail("a message of " + std::to_string(packet.size()) + " bytes is over the ceiling of " +
                        std::to_string(MAX_LARGE_MESSAGE_BYTES));
  const engine::Bytes packed = deflate_bytes(packet);
  if (packed.empty()) return engine::fail("the message could not be deflated");
  // Data that does not compress grows a little, so a packet under the ceiling can be over it once
  // deflated.
  if (packed.size() > MAX_LARGE_MESSAGE_BYTES)
    return engine::fail("a message of " + std::to_string(packed.size()) +
                        " deflated bytes is over the ceiling of " + std::to_string(MAX_LARGE_MESSAGE_BYTES));
  // Rounds up: 100000 deflated bytes make 3 parts, of 49152, 49152 and 1696 bytes.
  const std::size_t count = (packed.size() + MESSAGE_PART_BYTES - 1) / MESSAGE_PART_BYTES;
  std::vector<engine::Bytes> parts;
  parts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t from = i * MESSAGE_PART_BYTES;
    const std::size_t size = std::min(MESSAGE_PART_BYTES, packed.size() - from);
    engine::Bytes piece(packed.begin() + static_cast<std::ptrdiff_t>(from),
                        packed.begin() + static_cast<std::ptrdiff_t>(from + size));
    parts.push_back(
        encode_call(std::string(PART_CALL),
                    {static_cast<std::int64_t>(i), static_cast<std::int64_t>(count), std::move(piece)}));
  }
  return parts;
}

void MessageAssembler::reset() {
  count_ = 0;
  next_ = 0;
  packed_.clear();
}

engine::Expected<std::optional<engine::Bytes>> MessageAssembler::take(const engine::Array& args) {
  const auto refuse = [this](const std::string& why) -> engine::Expected<std::optional<engine::Bytes>> {
    reset();
    return engine::fail(why);
  };
  if (args.size() != 3 || !args[0].is_int() || !args[1].is_int() || !args[2].is_bytes())
    return refuse("a message part without [index, count, bytes]");
  const std::int64_t index = args[0].as_int(), count = args[1].as_int();
  const engine::Bytes& piece = args[2].as_bytes();
  if (count < 1 || static_cast<std::uint64_t>(count) > MAX_MESSAGE_PARTS)
    return refuse("a message of " + std::to_string(count) + " parts");
  if (piece.empty() || piece.size() > MESSAGE_PART_BYTES) return refuse("a message part of a bad size");
  // A first part starts a message; anything else must be the next part of the one under way.
  if (index == 0) {
    reset();
    count_ = static_cast<std::size_t>(count);
  } else if (count_ == 0 || static_cast<std::size_t>(count) != count_ ||
             static_cast<std::size_t>(index) != next_) {
    // A negative index ends here too, since it becomes a huge unsigned number in the comparison
    // with next_.
    return refuse("message part " + std::to_string(index) + " of " + std::to_string(count) + " out of order");
  }
  // The limit on count is not enough: 86 full parts would be 4128 KiB, over the ceiling of 4096
  // KiB.
  if (packed_.size() + piece.size() > MAX_LARGE_MESSAGE_BYTES) return refuse("a message over the ceiling");
  packed_.insert(packed_.end(), piece.begin(), piece.end());
  next_ = static_cast<std::size_t>(index) + 1;
  if (next_ < count_) return std::optional<engine::Bytes>{};
  engine::Expected<engine::Bytes> whole = inflate_bytes(packed_, MAX_LARGE_MESSAGE_BYTES);
  // Dropped whether or not the parts inflated, so the next message starts from nothing.
  reset();
  if (!whole) return engine::fail("a message that " + whole.error());
  return std::optional<engine::Bytes>{std::move(*whole)};
}

}  // namespace net
