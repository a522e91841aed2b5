#pragma once
// A relay socket that opens at once (on its first poll) and drops what is sent: a server that lets the
// connection in and then never answers.

#include "engine/Variant.h"
#include "net/relay/RelaySocket.h"

namespace net::test {

struct OpenRelaySocket : RelaySocket {
  bool opened = false;
  void send(const engine::Bytes&) override {}
  void poll() override {
    if (!opened && events.opened) events.opened();
    opened = true;
  }
  void close() override {}
};

}  // namespace net::test
