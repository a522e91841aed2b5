#pragma once
// The session's link over the store lobby: Network's remote calls travel as the packet layer's
// "rpc_data" to the store opponent, and the opponent's arrive the same way. Network ids on this link
// are the store's account ids; the side that hosts the session (the lobby decides which) is the
// server, as on the direct link.
//
// The two machines set up their match at different moments, so the link first makes sure the other
// side's link is there: each side announces itself with the link's own call (LINK_OPEN_CALL, never
// handed to the session) and answers the other's first announcement; the peer counts as connected
// once its announcement has arrived. What the session sends before that goes nowhere, as on the
// direct link before its peer connects.
//
// Calls arrive from the packet layer's pump and wait here for poll(), like every link's events.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "net/Link.h"

namespace store {
class LobbyPackets;
}

namespace net {

inline constexpr std::string_view LINK_OPEN_CALL = "store_link_open";

class StoreLink : public Link {
 public:
  StoreLink(store::LobbyPackets& packets, std::int64_t own_account, std::int64_t opponent_account, bool host);
  ~StoreLink() override;
  StoreLink(const StoreLink&) = delete;
  StoreLink& operator=(const StoreLink&) = delete;

  std::int64_t local_id() const override { return own_; }
  bool is_server() const override { return host_; }
  // The network id of the session's server: this machine's account or the opponent's.
  std::int64_t server_id() const { return host_ ? own_ : opponent_; }
  std::int64_t opponent_account() const { return opponent_; }
  bool peer_connected() const { return peer_seen_; }
  void send(const engine::Bytes& packet) override;
  // One call of the session in one packet; larger calls go in parts.
  std::size_t max_packet_bytes() const override;
  void poll() override;
  void close() override;
  // The opponent left the lobby, or its session failed: reported from the next poll().
  void opponent_gone();

 private:
  struct Event {
    enum class Kind { Connected, Gone, Packet } kind;
    std::int64_t sender;
    engine::Bytes packet;
  };
  void attach();
  void detach();
  void received(std::int64_t sender, const std::string& function_name, const engine::Array& args);
  void announce();

  store::LobbyPackets* packets_;
  std::int64_t own_;
  std::int64_t opponent_;
  bool host_;
  bool announced_ = false;
  bool peer_seen_ = false;
  bool closed_ = false;
  std::deque<Event> inbox_;
};

}  // namespace net
