#pragma once
// One WebSocket connection to the relay server, with the subprotocol "binary": binary messages out
// and in, and the connection's opening and end. Events are delivered from poll(), never from inside
// send(). The game's socket is Qt's (in the app); the headless peers use BeastRelaySocket.

#include <cstdint>
#include <functional>
#include <span>

#include "engine/Variant.h"

namespace net {

class RelaySocket {
 public:
  struct Events {
    std::function<void()> opened;
    // The connection failed to open or has ended; comes once, and nothing follows it.
    std::function<void()> closed;
    std::function<void(std::span<const std::uint8_t> message)> message;
  };

  virtual ~RelaySocket() = default;
  // Dropped unless the connection is open.
  virtual void send(const engine::Bytes& message) = 0;
  virtual void poll() = 0;
  // Ends the connection without further events.
  virtual void close() = 0;

  Events events;
};

}  // namespace net
