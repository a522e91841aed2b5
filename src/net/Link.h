#pragma once
// A link carries packets between this machine and its one peer and reports the peer's comings and
// goings. Events are delivered from poll(), never from inside send(), so a handler always runs after
// the work that caused it.

#include <cstdint>
#include <functional>
#include <limits>
#include <span>

#include "engine/Variant.h"

namespace net {

// The id a server (the host) has on every link.
inline constexpr std::int64_t HOST_ID = 1;

class Link {
 public:
  struct Handlers {
    std::function<void(std::int64_t id)> peer_connected;
    std::function<void(std::int64_t id)> peer_disconnected;
    std::function<void()> connected_ok;
    std::function<void()> connected_fail;
    std::function<void()> server_disconnected;
    std::function<void(std::int64_t sender, std::span<const std::uint8_t> packet)> packet;
  };

  virtual ~Link() = default;
  // This machine's id on the link: HOST_ID for the server.
  virtual std::int64_t local_id() const = 0;
  virtual bool is_server() const = 0;
  // To the connected peer; dropped while there is none. A packet over max_packet_bytes() is refused
  // (and logged): the session sends larger calls in parts.
  virtual void send(const engine::Bytes& packet) = 0;
  virtual std::size_t max_packet_bytes() const { return std::numeric_limits<std::size_t>::max(); }
  // Delivers what arrived since the last poll, through the handlers.
  virtual void poll() = 0;
  // Ends the connection without further events.
  virtual void close() = 0;

  Handlers handlers;
};

}  // namespace net
