#pragma once
// The direct link: a reliable, ordered UDP connection between a host (the server, id 1) that admits
// one guest and that guest. The guest picks its own id and offers it when it connects.

#include <cstdint>
#include <memory>
#include <string>

#include "net/Link.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace net {

class DirectLink : public Link {
 public:
  // How long a connection attempt or a silent peer is waited for.
  static constexpr std::uint32_t DEFAULT_TIMEOUT_MS = 5000;

  // A server on port (0 picks a free one); null when the port cannot be opened.
  static std::unique_ptr<DirectLink> host(std::uint16_t port, std::uint32_t timeout_ms = DEFAULT_TIMEOUT_MS);
  // A client of address:port; null when the address does not resolve or no client can be made.
  static std::unique_ptr<DirectLink> join(const std::string& address, std::uint16_t port,
                                          std::uint32_t timeout_ms = DEFAULT_TIMEOUT_MS);
  ~DirectLink() override;
  DirectLink(const DirectLink&) = delete;
  DirectLink& operator=(const DirectLink&) = delete;

  std::int64_t local_id() const override { return id_; }
  bool is_server() const override { return server_; }
  void send(const engine::Bytes& packet) override;
  std::size_t max_packet_bytes() const override;
  void poll() override;
  void close() override;
  // The port the server listens on (the chosen one when it was opened with 0).
  std::uint16_t port() const;
  bool connected() const { return remote_ != nullptr && remote_id_ != 0; }

 private:
  DirectLink(ENetHost* host, bool server, std::int64_t id, std::uint32_t timeout_ms);

  ENetHost* host_ = nullptr;
  ENetPeer* remote_ = nullptr;
  bool server_ = false;
  std::int64_t id_ = 0;
  std::int64_t remote_id_ = 0;
  std::uint32_t timeout_ms_ = DEFAULT_TIMEOUT_MS;
};

}  // namespace net
