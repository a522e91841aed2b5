/*
 * Packs dictionaries into length-prefixed frames and unpacks them along two paths. send_frame and
 * recv_frame block on a socket until a frame is through, while FrameReader is fed whatever bytes
 * have arrived and cuts frames out of its buffer. Both receiving paths check the length before
 * using it and end in decode_frame_body, so they accept the same frames.
 */
#include "store/StoreWire.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace store {

engine::DecodeLimits wire_limits() {
  engine::DecodeLimits limits;
  limits.max_bytes = MAX_FRAME_BYTES;
  limits.max_depth = 16;
  limits.max_container_elements = 4096;
  limits.max_total_elements = 16384;
  limits.max_string_bytes = MAX_FRAME_BYTES;
  return limits;
}

engine::Bytes encode_frame(const engine::Dictionary& message) {
  // Reserves the prefix, filled in once the body's size is known: a 300-byte body gives 0, 0, 1,
  // 44.
  engine::Bytes out(4, 0);
  engine::encode_msgpack_append(engine::Variant(message), out);
  const std::size_t n = out.size() - 4;
  out[0] = static_cast<std::uint8_t>(n >> 24);
  out[1] = static_cast<std::uint8_t>(n >> 16);
  out[2] = static_cast<std::uint8_t>(n >> 8);
  out[3] = static_cast<std::uint8_t>(n);
  return out;
}

engine::Expected<engine::Dictionary> decode_frame_body(std::span<const std::uint8_t> body) {
  if (body.size() > MAX_FRAME_BYTES) return engine::fail("frame too large");
  engine::DecodeResult decoded = engine::decode_msgpack(body, wire_limits());
  if (!decoded) return engine::fail("bad frame: " + decoded.error());
  if (!decoded.value().is_dictionary()) return engine::fail("bad frame: not a dictionary");
  return decoded.value().as_dictionary();
}

namespace {

// Needs four readable bytes at p. Widening before the shift matters: a byte of 128 or more shifted
// by 24 would not fit an int.
std::size_t frame_length(const std::uint8_t* p) {
  return (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
}

engine::Expected<void> wait_readable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    // poll returns at once for 0 and waits without limit for -1, so a timeout of 0 has to be
    // translated.
    const int r = ::poll(&p, 1, timeout_ms > 0 ? timeout_ms : -1);
    if (r > 0) return {};
    if (r == 0) return engine::fail("no answer from the store service");
    // A signal restarts the wait with the full timeout.
    if (errno != EINTR) return engine::fail(std::string("poll: ") + std::strerror(errno));
  }
}

// Loops because recv may return fewer bytes than asked. The timeout covers each wait for more
// bytes, not the whole read.
engine::Expected<void> read_exact(int fd, std::uint8_t* out, std::size_t n, int timeout_ms) {
  while (n > 0) {
    if (auto ready = wait_readable(fd, timeout_ms); !ready) return ready;
    const ssize_t r = ::recv(fd, out, n, 0);
    // n is above 0 here, so 0 can only mean that the peer closed its side.
    if (r == 0) return engine::fail("the store service closed the connection");
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return engine::fail(std::string("recv: ") + std::strerror(errno));
    }
    out += r;
    n -= static_cast<std::size_t>(r);
  }
  return {};
}

}  // namespace

engine::Expected<void> send_frame(int fd, const engine::Dictionary& message) {
  const engine::Bytes frame = encode_frame(message);
  if (frame.size() - 4 > MAX_FRAME_BYTES) return engine::fail("frame too large");
  std::size_t sent = 0;
  while (sent < frame.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE, which
    // would by default end the process.
    const ssize_t r = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      return engine::fail(std::string("send: ") + std::strerror(errno));
    }
    sent += static_cast<std::size_t>(r);
  }
  return {};
}

engine::Expected<engine::Dictionary> recv_frame(int fd, int timeout_ms) {
  std::uint8_t header[4];
  if (auto r = read_exact(fd, header, 4, timeout_ms); !r) return engine::fail(r.error());
  const std::size_t n = frame_length(header);
  // Checked before the buffer is allocated; a four-byte length could otherwise ask for almost 4
  // GiB.
  if (n > MAX_FRAME_BYTES) return engine::fail("frame too large");
  engine::Bytes body(n);
  if (auto r = read_exact(fd, body.data(), n, timeout_ms); !r) return engine::fail(r.error());
  return decode_frame_body(body);
}

void FrameReader::feed(std::span<const std::uint8_t> bytes) {
  if (!broken_) buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Hands out one frame per call, so call it until it returns nothing: one feed can complete several
// frames.
std::optional<engine::Expected<engine::Dictionary>> FrameReader::next() {
  if (broken_) return engine::Expected<engine::Dictionary>(engine::fail("stream broken"));
  if (buffer_.size() < 4) return std::nullopt;
  const std::size_t n = frame_length(buffer_.data());
  // Past an oversized length there is no known start of a next frame, so the reader stays broken
  // and feed ignores further bytes.
  if (n > MAX_FRAME_BYTES) {
    broken_ = true;
    buffer_.clear();
    return engine::Expected<engine::Dictionary>(engine::fail("frame too large"));
  }
  if (buffer_.size() < 4 + n) return std::nullopt;
  engine::Expected<engine::Dictionary> body =
      decode_frame_body(std::span<const std::uint8_t>(buffer_.data() + 4, n));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(4 + n));
  // The caller gets the decoding error once; later calls answer "stream broken".
  if (!body) broken_ = true;
  return body;
}

}  // namespace store
