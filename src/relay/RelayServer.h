#pragma once
// The relay's WebSocket server: a thread a core (RelayConfig::threads) runs the sockets, a room's
// on one thread, and the rooms (RelayHub) one call at a time. Clients speak the subprotocol "binary",
// one remote call a binary message. The server enforces what the hub cannot see: the message size
// cap, the per-connection rate limit and send buffer, the ping and idle time-outs and the connection
// cap.

#include <cstdint>
#include <memory>

#include "relay/RelayConfig.h"

namespace relay {

class RelayServer {
 public:
  explicit RelayServer(RelayConfig config);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Opens the listening socket; false (with a log line) when it cannot be opened.
  bool listen();
  // The port listened on: the system's choice when the config asked for 0.
  unsigned short port() const;
  // Serves on the config's threads (this one among them) until stop(); returns once every
  // connection is closed.
  void run();
  // Safe from any thread and from a signal handler's completion: stops accepting, says goodbye to
  // every client and makes run() return.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace relay
