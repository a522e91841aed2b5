#pragma once
// The relay's rooms, without sockets: clients come and go by id, each frame they send is one remote
// call [method, [args]], and everything the hub says to a client goes out through `send` as the same
// kind of call, from the server. The server (RelayServer) owns the sockets and feeds the hub one call
// at a time, under its lock; the hub itself is not thread-safe.
//
// A room has a host, at most one guest and a capped number of spectators. A player's `relay` reaches
// only the other player and only for the names in RELAYABLE; `relay_to_spectators` reaches the
// room's spectators only for the names in SPECTATOR_RELAYABLE. Calls that only the server makes (ids,
// denials, errors, departures, spectate endings) are in neither list, so no client can make the
// server deliver one. Spectators relay nothing.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Variant.h"
#include "relay/RelayConfig.h"

namespace relay {

// Names a player may relay to the other player.
const std::set<std::string, std::less<>>& relayable_names();
// Names a player may relay to the room's spectators.
const std::set<std::string, std::less<>>& spectator_relayable_names();

// The canonical encoding of the call [method, [args...]].
engine::Bytes encode_call(std::string_view method, const engine::Array& args);

class RelayHub {
 public:
  using Send = std::function<void(std::int64_t id, engine::Bytes frame)>;
  // A client became a guest or a spectator of the room that `host` opened; called during the
  // joining client's own call.
  using Joined = std::function<void(std::int64_t member, std::int64_t host)>;

  RelayHub(RelayConfig config, Send send);
  void on_joined(Joined joined) { joined_ = std::move(joined); }

  // A new client; its id is never 0 or 1 and never given twice.
  std::int64_t connect();
  // A player's relayed call written as the codec writes it, as its receivers get it: what can be
  // told of a frame without the rooms, so that the server works it out before it takes the hub's
  // lock. Empty `out` when the frame must go the general way.
  struct AsSent {
    bool to_spectators = false;
    engine::Bytes out;
  };
  AsSent as_sent(std::span<const std::uint8_t> frame) const;

  // One binary frame from a client. Bad frames are answered with server_error and change nothing.
  void receive(std::int64_t id, std::span<const std::uint8_t> frame);
  // The same, with what as_sent() made of the frame (taken from it).
  void receive(std::int64_t id, std::span<const std::uint8_t> frame, AsSent& as_sent);
  // The client is gone (closed, dropped or timed out): it leaves its room as if it had left.
  void disconnect(std::int64_t id);

  std::size_t client_count() const { return clients_.size(); }
  std::size_t room_count() const { return rooms_.size(); }

  // A colour as the relay passes it on: six hexadecimal digits, else empty.
  static std::string valid_color(const engine::Variant& v);
  // A name or text cleaned by the relay's text rules (TextRules) and cut to max_chars code points.
  static std::string clean_text(const engine::Variant& v, std::size_t max_chars);

 private:
  enum class Role { None, Host, Guest, Spectator };
  struct Room;
  struct Client {
    std::int64_t id = 0;
    std::string name;
    std::string name_key;  // what makes two names one (TextRules)
    std::string color;
    Room* room = nullptr;  // none when in no room
    Role role = Role::None;
  };
  struct ChatEntry {
    std::string name, color, message;
  };
  struct Room {
    std::string code;
    std::string name;
    std::string version;
    bool is_public = true;
    bool charloader_enabled = true;
    std::int64_t host = 0;
    std::int64_t guest = 0;
    std::vector<std::int64_t> spectators;  // in order of arrival
    std::deque<ChatEntry> chat;
  };
  using Handler = void (RelayHub::*)(Client& client, const engine::Array& args);
  static const std::map<std::string, Handler, std::less<>>& handlers();

  void create_match(Client& client, const engine::Array& args);
  void set_match_version(Client& client, const engine::Array& args);
  void player_join_game(Client& client, const engine::Array& args);
  void fetch_match_list(Client& client, const engine::Array& args);
  void fetch_player_count(Client& client, const engine::Array& args);
  void fetch_room_info(Client& client, const engine::Array& args);
  void leave_match(Client& client, const engine::Array& args);
  void relay(Client& client, const engine::Array& args);
  void relay_to_spectators(Client& client, const engine::Array& args);
  void relay_room_chat(Client& client, const engine::Array& args);
  void relay_chat(Client& client, const engine::Array& args);
  void request_spectate(Client& client, const engine::Array& args);
  void spectator_accept(Client& client, const engine::Array& args);
  void end_spectate(Client& client, const engine::Array& args);

  // A relayed call passed on as its bytes; false (nothing done) when it must go the general way.
  bool relay_as_sent(Client& client, AsSent& as_sent);
  void call(std::int64_t id, std::string_view method, const engine::Array& args = {});
  void error(const Client& client, const std::string& message);
  Room* room_of(const Client& client);
  Room* find_room(const engine::Variant& code);
  std::string new_code();
  bool name_taken(const Room& room, const std::string& name) const;
  // The client leaves its room; `reason` goes to whoever is told.
  void leave(Client& client, const std::string& reason);
  void close_room(Room& room, const std::string& closer, const std::string& reason);
  engine::Dictionary room_info(const Room& room) const;
  engine::Array chat_history(const Room& room) const;
  void tell_members(const Room& room, std::int64_t except, std::string_view method,
                    const engine::Array& args);

  RelayConfig config_;
  Send send_;
  Joined joined_;
  std::int64_t next_id_ = 2;
  // Looked up for every call; a room's entry stays where it is until the room closes (its members
  // point at it).
  std::unordered_map<std::int64_t, Client> clients_;
  std::map<std::string, Room, std::less<>> rooms_;
  std::mt19937_64 rng_;
};

}  // namespace relay
