#pragma once
// The relay socket without Qt, for the headless peers of stillframe-sim and the tests: a WebSocket
// client on its own io_context that poll() services.

#include <chrono>
#include <memory>
#include <string>

#include "net/relay/RelaySocket.h"

namespace net {

class BeastRelaySocket : public RelaySocket {
 public:
  // Starts connecting to a "ws://HOST:PORT[/PATH]" URL; null when the URL cannot be read. A connection
  // that has not opened within `timeout` ends with `closed`.
  static std::unique_ptr<BeastRelaySocket> open(const std::string& url,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(5));
  ~BeastRelaySocket() override;

  void send(const engine::Bytes& message) override;
  void poll() override;
  void close() override;

  struct Impl;

 private:
  explicit BeastRelaySocket(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
