#pragma once
// The session's link over the relay server. The link opens or joins a room on its socket and, once
// the server reports both players in, stands for the other player: what the session sends goes to
// the server as a `relay` of the call, and what the server passes on arrives as the other player's.
// The room's host is the session's server (HOST_ID), as on the direct link; the guest's id is its
// relay id, which the server gave it and told the host.
//
// Calls that only the server makes (ids, denials, departures, errors, spectate endings) can never be
// relayed by the other player (the server refuses them), so the link takes them as the server's.
// Those the link does not act on itself (room lists, room records, chat, spectating) go to
// `server_call` for the session's relay operations.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "net/Link.h"
#include "net/relay/CallPacer.h"
#include "net/relay/RelaySocket.h"

namespace net {

class RelayLink : public Link {
 public:
  struct RoomRequest {
    explicit RoomRequest(std::string name = {}) : player_name(std::move(name)) {}
    std::string player_name;
    std::string color;  // six hexadecimal digits or empty
    bool is_public = true;
    std::string room_name;
    bool charloader_enabled = true;
    std::string version;  // sent once the room exists
  };

  // Opens a room once the socket is open; `room_code` reports its code.
  static std::unique_ptr<RelayLink> host(std::unique_ptr<RelaySocket> socket, RoomRequest room);
  // Joins the room with this code once the socket is open.
  static std::unique_ptr<RelayLink> join(std::unique_ptr<RelaySocket> socket, const std::string& player_name,
                                         const std::string& code, const std::string& color = "");
  // Asks to watch the room with this code once the socket is open. The room's answer (its chat history
  // or a decline) ends the wait for the room; what the players push to spectators arrives as packets
  // from HOST_ID, and the server's own calls go to server_call.
  static std::unique_ptr<RelayLink> spectate(std::unique_ptr<RelaySocket> socket,
                                             const std::string& player_name, const std::string& code,
                                             const std::string& color = "");
  ~RelayLink() override;
  bool is_spectator() const { return spectator_; }

  std::int64_t local_id() const override { return host_ ? HOST_ID : relay_id_; }
  bool is_server() const override { return host_; }
  void send(const engine::Bytes& packet) override;
  // One relay message, less the relay call's wrapping.
  std::size_t max_packet_bytes() const override;
  void poll() override;
  void close() override;

  // Every call out (relayed packets too) is paced to stay inside the server's rate: one that would
  // exceed it waits, in order, and goes out from a later poll().
  // A call to the server itself (fetch_match_list, relay_room_chat, ...); dropped until the socket opens.
  void call_server(const std::string& method, const engine::Array& args = {});
  // The id the server gave this client; 0 until it has said.
  std::int64_t relay_id() const { return relay_id_; }
  // The room's code, upper case; empty until known.
  const std::string& room_code() const { return code_; }
  bool in_match() const { return other_ != 0; }
  // The socket is open and the link has not ended.
  bool connected() const { return open_ && !ended_; }
  // Closed, but calls made before the close are still waiting for the server's rate; poll() sends
  // them and then ends the socket. Reports nothing more.
  bool draining() const { return draining_; }
  // How long the room (its code, or the confirmation of a join) is waited for once the socket is
  // open. Past it, or when the socket never opens, the link fails with "Connection failed.".
  std::chrono::milliseconds room_timeout{5000};

  std::function<void(const std::string& code)> room_code_received;
  // A refusal or an error from the server, in its words.
  std::function<void(const std::string& message)> server_error;
  std::function<void(const std::string& method, const engine::Array& args)> server_call;
  // The server confirmed the join; the id it gave this client.
  std::function<void()> room_joined;
  std::function<void(std::int64_t id)> relay_id_received;

 private:
  RelayLink(std::unique_ptr<RelaySocket> socket, bool host);
  void opened();
  void closed();
  void message(std::span<const std::uint8_t> frame);
  void fail(const std::string& why);

  std::unique_ptr<RelaySocket> socket_;
  bool host_ = false;
  bool spectator_ = false;
  RoomRequest room_;
  std::string join_code_;
  bool open_ = false;
  bool ended_ = false;
  bool draining_ = false;
  bool in_room_ = false;
  std::chrono::steady_clock::time_point opened_at_;
  std::int64_t relay_id_ = 0;
  // The other player's relay id while both are in the room.
  std::int64_t other_ = 0;
  std::string code_;
  CallPacer pacer_;
};

}  // namespace net
