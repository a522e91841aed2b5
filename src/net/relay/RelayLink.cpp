/*
 * Turns a relay socket's events and frames into the session's link callbacks, and the session's
 * packets into paced calls to the server. Once the socket opens, the link asks for its room, waits
 * for the answer, and then waits for the other player, whose id in other_ is what lets packets
 * through in both directions. The owner has to keep calling poll(): socket events, waiting calls,
 * the room timeout and the end of a drain all advance there. After ended_ is set, incoming frames
 * are ignored.
 */
#include "net/relay/RelayLink.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "engine/Log.h"
#include "net/Message.h"

namespace net {

namespace {

constexpr std::string_view LOG = "RelayLink";

// What only the server sends. The server never relays these names, so they are its own.
const std::set<std::string, std::less<>>& server_only() {
  // Decides how message() treats a frame: a name listed here is handled as the server's, and any
  // other name is handed to the session as a player's packet. A new server call must be added here
  // to reach server_call.
  static const std::set<std::string, std::less<>> names{
      "your_relay_id",       "receive_match_id",       "receive_match_code",    "room_join_confirm",
      "room_join_deny",      "player_connected_relay", "receive_opponent_left", "server_error",
      "spectate_ended",      "spectate_request",       "spectate_accept",       "receive_spectate_declined",
      "receive_match_list",  "receive_player_count",   "receive_room_info",     "receive_name_color",
      "receive_name_colors", "receive_room_chat",      "receive_relay_chat",    "test_relay"};
  return names;
}

// Changes ASCII letters only, whatever the locale: "ab1c" becomes "AB1C".
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// The callbacks capture this link's address, so it must not move; the factories hand it out by
// unique_ptr.
RelayLink::RelayLink(std::unique_ptr<RelaySocket> socket, bool host)
    : socket_(std::move(socket)),
      host_(host),
      pacer_([this](const engine::Bytes& call) { socket_->send(call); }) {
  socket_->events.opened = [this] { opened(); };
  socket_->events.closed = [this] { closed(); };
  socket_->events.message = [this](std::span<const std::uint8_t> frame) { message(frame); };
}

RelayLink::~RelayLink() = default;

std::unique_ptr<RelayLink> RelayLink::host(std::unique_ptr<RelaySocket> socket, RoomRequest room) {
  std::unique_ptr<RelayLink> link(new RelayLink(std::move(socket), true));
  link->room_ = std::move(room);
  return link;
}

std::unique_ptr<RelayLink> RelayLink::join(std::unique_ptr<RelaySocket> socket,
                                           const std::string& player_name, const std::string& code,
                                           const std::string& color) {
  std::unique_ptr<RelayLink> link(new RelayLink(std::move(socket), false));
  link->room_.player_name = player_name;
  link->room_.color = color;
  link->join_code_ = code;
  return link;
}

std::unique_ptr<RelayLink> RelayLink::spectate(std::unique_ptr<RelaySocket> socket,
                                               const std::string& player_name, const std::string& code,
                                               const std::string& color) {
  std::unique_ptr<RelayLink> link = join(std::move(socket), player_name, code, color);
  // join() leaves host_ false, so this flag alone tells a spectator from a guest. It is set before
  // the owner can poll the socket.
  link->spectator_ = true;
  return link;
}

std::size_t RelayLink::max_packet_bytes() const { return MAX_CHALLENGE_PACKET_BYTES; }

void RelayLink::send(const engine::Bytes& packet) {
  // A spectator's other_ stays 0, so whatever it sends as a packet stops here.
  if (!open_ || ended_ || other_ == 0) return;
  if (packet.size() > max_packet_bytes()) {
    engine::log_warning(LOG, "refused to send a packet of " + std::to_string(packet.size()) + " bytes");
    return;
  }
  // A packet is the call [method, [args]]; the relay call takes exactly that pair as its arguments,
  // so the packet's bytes follow the header unchanged.
  static constexpr std::uint8_t HEADER[] = {0x92, 0xa5, 'r', 'e', 'l', 'a', 'y'};
  // The header is 7 bytes, so a 100-byte packet goes out as 107. The size limit above applies to
  // the packet without them.
  engine::Bytes wrapped(sizeof(HEADER) + packet.size());
  std::copy(std::begin(HEADER), std::end(HEADER), wrapped.begin());
  std::copy(packet.begin(), packet.end(), wrapped.begin() + sizeof(HEADER));
  pacer_.send(std::move(wrapped), CallPacer::Clock::now());
}

void RelayLink::call_server(const std::string& method, const engine::Array& args) {
  if (open_ && !ended_) pacer_.send(encode_call(method, args), CallPacer::Clock::now());
}

void RelayLink::poll() {
  // A link that is draining has ended for the session but still needs its socket serviced to get
  // the last calls out.
  if (!ended_ || draining_) socket_->poll();
  if (open_) pacer_.service(CallPacer::Clock::now());
  // Checked after the pacer has run, so the socket is closed in the same poll that hands over the
  // last waiting call.
  if (draining_ && pacer_.waiting() == 0) {
    draining_ = false;
    open_ = false;
    socket_->close();
  }
  // Counted from the opening of the socket: with the default of 5000 ms, a room still missing
  // after that fails the link. Until the socket opens, this test does not apply.
  if (!ended_ && open_ && !in_room_ && std::chrono::steady_clock::now() - opened_at_ > room_timeout)
    fail("Connection failed.");
}

void RelayLink::fail(const std::string& why) {
  // Closed before the callbacks run, so a handler already finds connected() false and a second
  // close() does nothing.
  close();
  if (server_error) server_error(why);
  if (handlers.connected_fail) handlers.connected_fail();
}

void RelayLink::close() {
  if (ended_) return;
  ended_ = true;
  // The calls made before the close still go out (the last of a match among them), paced as before.
  if (open_ && pacer_.waiting() > 0) {
    // open_ stays set on purpose, since poll() services the pacer only while it is. connected() is
    // false already because of ended_.
    draining_ = true;
    return;
  }
  open_ = false;
  socket_->close();
}

void RelayLink::opened() {
  // Must come before the request below: call_server() drops calls while open_ is false.
  open_ = true;
  opened_at_ = std::chrono::steady_clock::now();
  // Also before the request, because start() empties the queue as well as filling the bucket.
  pacer_.start(CallPacer::Clock::now());
  // Tested before host_, which is false for spectators too; otherwise they would be sent to join
  // as players.
  if (spectator_)
    call_server("request_spectate", {room_.player_name, join_code_, room_.color});
  else if (host_)
    call_server("create_match",
                {room_.player_name, room_.is_public, room_.room_name, room_.color, room_.charloader_enabled});
  else
    call_server("player_join_game", {room_.player_name, join_code_, room_.color});
}

void RelayLink::closed() {
  if (draining_) {
    // Gone before the last calls went out; the session has already let the link go.
    draining_ = false;
    open_ = false;
    pacer_.clear();
    return;
  }
  ended_ = true;
  open_ = false;
  pacer_.clear();
  other_ = 0;
  // A loss before the room was reached is reported as a failed connection, and a loss afterwards
  // as a lost server, never both.
  if (!in_room_) {
    if (server_error) server_error("Connection failed.");
    if (handlers.connected_fail) handlers.connected_fail();
  } else if (handlers.server_disconnected) {
    handlers.server_disconnected();
  }
}

void RelayLink::message(std::span<const std::uint8_t> frame) {
  // A closed link that is still sending its last calls hears nothing more.
  if (ended_) return;
  // Decoded to learn the method and to refuse malformed frames; the session is still given the
  // original bytes.
  engine::Expected<RemoteCall> call = decode_call(frame);
  if (!call) {
    engine::log_warning(LOG, "refused " + call.error());
    return;
  }
  const engine::Array& args = call->args;
  if (spectator_) {
    // Any answer to the request ends the wait for the room.
    if (!in_room_) code_ = upper(join_code_);
    in_room_ = true;
    if (!server_only().contains(call->method)) {
      if (handlers.packet) handlers.packet(HOST_ID, frame);
    } else if (call->method == "server_error") {
      if (server_error && !args.empty() && args[0].is_string()) server_error(args[0].as_string());
    } else if (server_call) {
      server_call(call->method, args);
    }
    return;
  }
  if (!server_only().contains(call->method)) {
    // Passed on from the other player.
    if (other_ != 0 && handlers.packet) handlers.packet(host_ ? other_ : HOST_ID, frame);
    return;
  }
  const std::string& method = call->method;
  if (method == "your_relay_id") {
    // Ids up to HOST_ID are refused, because that value stands for the room's host.
    if (!args.empty() && args[0].is_int() && args[0].as_int() > HOST_ID) {
      relay_id_ = args[0].as_int();
      if (relay_id_received) relay_id_received(relay_id_);
    }
  } else if (method == "receive_match_id") {
    if (!host_ || args.empty() || !args[0].is_string()) return;
    code_ = upper(args[0].as_string());
    in_room_ = true;
    if (!room_.version.empty()) call_server("set_match_version", {room_.version});
    if (room_code_received) room_code_received(code_);
  } else if (method == "room_join_confirm") {
    // Ignored for a host and when repeated, so room_joined fires once.
    if (host_ || in_room_) return;
    code_ = upper(join_code_);
    // This also stops the room timeout in poll(), though the other player may not be known yet.
    in_room_ = true;
    if (room_joined) room_joined();
  } else if (method == "room_join_deny") {
    fail(!args.empty() && args[0].is_string() ? args[0].as_string() : "Connection failed.");
  } else if (method == "player_connected_relay") {
    // Takes one other player at a time: a further report is ignored until receive_opponent_left
    // resets other_. The reserved host id and this client's own id are refused as well.
    if (other_ != 0 || args.empty() || !args[0].is_int() || args[0].as_int() <= HOST_ID ||
        args[0].as_int() == relay_id_)
      return;
    other_ = args[0].as_int();
    if (host_) {
      if (handlers.peer_connected) handlers.peer_connected(other_);
    } else {
      // The guest learns that it is connected before it hears of its peer, and knows that peer as
      // HOST_ID, not by the relay id stored in other_.
      if (handlers.connected_ok) handlers.connected_ok();
      if (handlers.peer_connected) handlers.peer_connected(HOST_ID);
    }
  } else if (method == "receive_opponent_left") {
    if (other_ == 0) return;
    // Copied so that other_ can be cleared first: the handler gets the id while in_match() is
    // already false.
    const std::int64_t gone = other_;
    other_ = 0;
    if (host_) {
      if (handlers.peer_disconnected) handlers.peer_disconnected(gone);
    } else {
      // The host's leaving closes the room: for this side the server has gone.
      code_.clear();
      if (handlers.server_disconnected) handlers.server_disconnected();
    }
  } else if (method == "server_error") {
    // Only reported; unlike a denied join, an error leaves the link open.
    if (server_error && !args.empty() && args[0].is_string()) server_error(args[0].as_string());
  } else if (server_call) {
    server_call(method, args);
  }
}

}  // namespace net
