// The session's relay rooms: hosting and joining by code, the room list and records, ready flags,
// the room and match chats and the host's match settings. Calls that only the server makes come
// through the relay link's server_call (the server never relays those names, so they are its own);
// the rest arrive from the other player as session calls and are checked like any other.

#include <algorithm>

#include "engine/Log.h"
#include "net/Message.h"
#include "net/Network.h"
#include "net/NetworkLog.h"
#include "net/ProfanityFilter.h"
#include "net/relay/RelayLink.h"
#include "sim/match/Game.h"

namespace net {

using namespace network_log;

namespace {

// Strips ASCII whitespace from both ends. A text of nothing else comes back empty, which the chat
// senders take as nothing to send.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The first n characters of a UTF-8 text (continuation bytes do not count).
std::string first_chars(const std::string& s, std::size_t n) {
  // Counts lead bytes only. With n = 2 and "aéb" (61 C3 A9 62), a and C3 are counted, A9 is
  // skipped, and at b the count already stands at 2, so the first three bytes, "aé", are returned.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // The cut falls just before the lead byte of the next character, so no character is split. A
    // text of n characters or fewer leaves the loop and is returned whole.
    if (chars++ == n) return s.substr(0, i);
  }
  return s;
}

// Changes ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale and UTF-8 text stays intact.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Turns a missing or wrongly typed value into an empty text, so that callers can go straight on to
// their own check of the content.
std::string text_or_empty(const engine::Variant& v) { return v.is_string() ? v.as_string() : std::string(); }

}  // namespace

// Null both when there is no peer and when the peer is another kind of link, so callers must test
// the result or ask relay_connected first.
RelayLink* Network::relay_link() const { return dynamic_cast<RelayLink*>(peer_.get()); }

bool Network::relay_connected() const {
  const RelayLink* link = relay_link();
  return link && link->connected();
}

// Wires the link's callbacks to this session and hands the link over. The callbacks capture this
// session, so they must not run after it is gone. The result 0 means that the link was opened, not
// that the room exists yet.
int Network::open_relay(std::unique_ptr<RelayLink> link, const std::string& name) {
  link->room_code_received = [this](const std::string& code) {
    // The stored code is upper case while listeners get it as received: "ab3x" is kept as "AB3X"
    // and emitted as "ab3x".
    relay_room_code = upper(code);
    match_code_received.emit(code);
  };
  link->room_joined = [this] { relay_match_joined.emit(); };
  link->server_error = [this](const std::string& message) { game_error.emit(message); };
  link->server_call = [this](const std::string& method, const engine::Array& args) {
    relay_server_call(method, args);
  };
  link->relay_id_received = [this](std::int64_t id) { relay_id = id; };
  // The callbacks have to be in place before this line: the move leaves the local pointer empty.
  open_link(std::move(link), name);
  // The ready flags and the room chat branch on this flag: false sends them through the relay and
  // not by the lan_ calls.
  direct_connect = false;
  return 0;
}

int Network::host_game_relay(std::unique_ptr<RelaySocket> socket, const std::string& new_player_name,
                             bool is_public, const std::string& room_name) {
  // The previous session is reset before the socket is looked at, so a failed attempt does not
  // bring it back.
  _reset();
  if (!socket) {
    game_error.emit("Connection failed.");
    connection_failed.emit();
    return 1;
  }
  // The filter runs before the cut, so the length limit holds for the text that is really sent,
  // whatever the filter did to its length.
  const std::string name = first_chars(ProfanityFilter::filter(new_player_name), MAX_RELAY_NAME_CHARS);
  RelayLink::RoomRequest room(name);
  // A colour that does not pass the check is sent as an empty text; it does not stop the room from
  // being opened.
  room.color = is_name_color(local_name_color()) ? local_name_color() : "";
  room.is_public = is_public;
  room.room_name = room_name;
  // With mods the registration is a record: the room shows the version text it carries.
  const engine::Variant version_text =
      version.is_dictionary() ? version.as_dictionary().get("version") : version;
  // A version that is not a text, or a record without a "version" text, registers the room with an
  // empty version.
  room.version = version_text.is_string() ? version_text.as_string() : std::string();
  const int result = open_relay(RelayLink::host(std::move(socket), room), name);
  multiplayer_host = true;
  return result;
}

int Network::join_game_relay(std::unique_ptr<RelaySocket> socket, const std::string& new_player_name,
                             const std::string& room_code) {
  _reset();
  if (!socket) {
    game_error.emit("Connection failed.");
    connection_failed.emit();
    return 1;
  }
  const std::string name = first_chars(ProfanityFilter::filter(new_player_name), MAX_RELAY_NAME_CHARS);
  const std::string color = is_name_color(local_name_color()) ? local_name_color() : "";
  // The code goes to the server as typed; the server matches it without case.
  const int result = open_relay(RelayLink::join(std::move(socket), name, room_code, color), name);
  // A guest knows the code at once, so update_relay can ask for the room's info as soon as the
  // link is connected. A host has to wait for room_code_received.
  relay_room_code = upper(room_code);
  return result;
}

// Dropped without a signal when the relay is not connected. The answer comes later through
// relay_server_call, which emits match_list_received.
void Network::request_match_list() {
  if (relay_connected()) relay_link()->call_server("fetch_match_list");
}

void Network::request_player_count() {
  if (relay_connected()) relay_link()->call_server("fetch_player_count");
}

// The reply arrives as receive_room_info, which keeps the record and learns the players' name
// colours from it.
void Network::request_room_info(const std::string& room_code) {
  if (relay_connected()) relay_link()->call_server("fetch_room_info", {room_code});
}

// Only tells the server. The room's state on this machine stays until _reset_relay_room clears it.
void Network::leave_match() {
  if (relay_connected()) relay_link()->call_server("leave_match");
}

void Network::relayed(const std::string& method, const engine::Array& args) {
  // This is a session call for the other player, encoded and sent as a packet, unlike call_server,
  // which addresses the relay server itself.
  send_packet(encode_call(method, args), method);
}

void Network::set_ready(bool ready) {
  if (!peer_) return;
  if (direct_connect) {
    rpc_("lan_set_ready", {get_self_id(), ready});
    return;
  }
  // Over the relay each machine keeps two flags, its own in relay_ready and the other player's in
  // peer_ready. The own flag changes even while the relay is not connected; the other side can
  // catch up later through receive_ready_request.
  relay_ready = ready;
  ready_changed.emit();
  if (relay_connected()) relayed("receive_ready_state", {get_self_id(), relay_ready});
}

// Asks the other player to repeat its flag, for a side that may have missed the message. The
// answer comes back as receive_ready_state.
void Network::request_ready_state() {
  if (!direct_connect && relay_connected()) relayed("receive_ready_request", {});
}

void Network::clear_ready() {
  if (!peer_) return;
  // The flags are the host's to clear for both; a guest clears only what it shows. A guest's clear
  // could reach the host after the host readied again, and wipe that.
  if (direct_connect) {
    // Nothing is cleared on this line itself: lan_clear_ready does the clearing and emits the
    // signal.
    if (is_host()) return (void)rpc_("lan_clear_ready");
    lan_ready.clear();
    ready_changed.emit();
    return;
  }
  relay_ready = false;
  peer_ready = false;
  ready_changed.emit();
  // Only a host sends the clear; receive_clear_ready on the guest then drops both of its flags.
  if (is_host() && relay_connected()) relayed("receive_clear_ready", {});
}

void Network::_record_relay_chat(engine::Array& history, const std::string& sender_name,
                                 const std::string& message, const std::string& name_color) {
  // Dropping empty lines here lets receive_room_chat pass its message on without a test of its
  // own.
  if (message.empty()) return;
  engine::Dictionary entry;
  entry.set("name", sender_name);
  entry.set("message", message);
  entry.set("color", name_color);
  // The new line goes in first and the oldest are then removed from the front, so the history ends
  // at MAX_CHAT_HISTORY lines at most.
  history.push_back(std::move(entry));
  while (history.size() > MAX_CHAT_HISTORY) history.erase_at(0);
}

void Network::send_room_chat(const std::string& raw) {
  const std::string message = trimmed(raw);
  if (message.empty() || !peer_) return;
  // The relay would cut a longer line and the other player refuse it.
  if (!fits_chat_limit(message)) return engine::log_info(LOG, "not sending a room chat line over the limit");
  const std::string color = is_name_color(local_name_color()) ? local_name_color() : "";
  // A direct connection sends name, text and colour to the other player. Over the relay only the
  // text goes out, as the server has the name and colour from the room request. Either way the
  // sender records and shows the line at once, without waiting for an echo.
  if (direct_connect) {
    if (!multiplayer_active) return;
    _record_relay_chat(relay_room_chat_history, player_name, message, color);
    room_chat_received.emit(player_name, message);
    rpc_("receive_room_chat", {player_name, message, color});
  } else if (relay_connected()) {
    _record_relay_chat(relay_room_chat_history, player_name, message, color);
    room_chat_received.emit(player_name, message);
    relay_link()->call_server("relay_room_chat", {message});
  }
}

// The match chat exists only over the relay and has its own history and signal, so its lines do
// not mix with those of the room chat.
void Network::send_relay_chat(const std::string& raw) {
  const std::string message = trimmed(raw);
  if (message.empty() || !relay_connected()) return;
  if (!fits_chat_limit(message)) return engine::log_info(LOG, "not sending a relay chat line over the limit");
  const std::string color = is_name_color(local_name_color()) ? local_name_color() : "";
  _record_relay_chat(relay_match_chat_history, player_name, message, color);
  relay_chat_received.emit(player_name, message);
  relay_link()->call_server("relay_chat", {message});
}

void Network::publish_relay_match_settings(const engine::Dictionary& settings) {
  if (!peer_ || !multiplayer_active || !is_host()) return;
  // A deep copy, so that later changes to the caller's dictionary, nested values included, do not
  // alter the settings already published.
  relay_match_settings = settings.duplicate(true);
  rpc_("receive_relay_match_settings", {relay_match_settings});
}

// Empty means that no valid colour has been learned for this name; the lookup adds no entry.
std::string Network::relay_name_color(const std::string& name) const {
  const auto found = relay_name_colors.find(name);
  return found == relay_name_colors.end() ? std::string() : found->second;
}

// ---- Calls from the other player ----

void Network::receive_ready_state(const engine::Array& args) {
  // A value that is not a bool leaves the known flag as it was. The id in the first argument is
  // not read, since there is a single peer flag to set.
  if (direct_connect || !from_wire() || !args[1].is_bool()) return;
  peer_ready = args[1].as_bool();
  ready_changed.emit();
}

void Network::receive_ready_request(const engine::Array&) {
  if (direct_connect || !from_wire() || !relay_connected()) return;
  // Answers with the current flag and changes nothing, so the request may be repeated freely.
  relayed("receive_ready_state", {get_self_id(), relay_ready});
}

void Network::receive_clear_ready(const engine::Array&) {
  if (direct_connect || !from_wire()) return;
  // The clear runs one way, from host to guest: a host refuses it from anyone, and a guest takes
  // it from the server's id alone.
  if (is_host() || get_sender_id() != server_network_id()) return refuse("receive_clear_ready from a guest");
  relay_ready = false;
  peer_ready = false;
  ready_changed.emit();
}

void Network::lan_set_ready(const engine::Array& args) {
  // The id becomes a key of lan_ready, so it has to be an integer before it is read.
  if (!direct_connect || !args[0].is_int()) return;
  // A peer sets only its own flag.
  if (from_wire() && args[0].as_int() != get_sender_id()) {
    refuse("lan_set_ready for another player");
    return;
  }
  // Here anything but a true bool counts as not ready, where receive_ready_state would ignore it.
  // A first message from an id creates its entry.
  lan_ready[args[0].as_int()] = args[1].is_bool() && args[1].as_bool();
  ready_changed.emit();
}

void Network::lan_clear_ready(const engine::Array&) {
  if (!direct_connect) return;
  // A local call passes; from the wire only the server's id may clear everybody's flags.
  if (from_wire() && get_sender_id() != server_network_id()) return refuse("lan_clear_ready from a guest");
  lan_ready.clear();
  ready_changed.emit();
}

void Network::receive_room_chat(const engine::Array& args) {
  if (!args[0].is_string() || !args[1].is_string()) return;
  std::string sender = args[0].as_string();
  if (from_wire()) {
    // From a peer the line is its own: its registered name, not the one it claims.
    const std::string* name = registered_name(get_sender_id());
    if (!name) {
      refuse("receive_room_chat from an unregistered peer");
      return;
    }
    sender = *name;
  }
  // A longer line is refused whole: cut, it could end inside a character.
  if (!fits_chat_limit(args[1].as_string())) return refuse("receive_room_chat over the chat limit");
  const std::string& message = args[1].as_string();
  std::string color = args.size() > 2 ? text_or_empty(args[2]) : std::string();
  // A bad colour costs the line its colour, not its delivery.
  if (!is_name_color(color)) color.clear();
  // Filed under the registered name found above, so a peer cannot recolour another player by
  // claiming that name.
  if (!color.empty()) relay_name_colors[sender] = color;
  _record_relay_chat(relay_room_chat_history, sender, message, color);
  // An empty message is neither recorded nor signalled, though a valid colour sent with it has
  // been kept.
  if (!message.empty()) room_chat_received.emit(sender, message);
}

void Network::receive_relay_match_settings(const engine::Array& args) {
  if (!from_wire() || !args[0].is_dictionary()) return;
  relay_match_settings = args[0].as_dictionary().duplicate(true);
  relay_match_settings_received.emit(relay_match_settings);
}

// ---- Calls from the server ----

void Network::receive_room_info(const engine::Array& args) {
  // With no argument the value is null. It is still emitted at the end, so listeners learn that an
  // answer came, while relay_room_info keeps its last record.
  const engine::Variant info = args.empty() ? engine::Variant() : args[0];
  if (info.is_dictionary()) {
    const engine::Dictionary& record = info.as_dictionary();
    relay_room_info = record.duplicate(true);
    for (const auto& [names_key, colors_key] :
         {std::pair{"players", "player_colors"}, std::pair{"spectators", "spectator_colors"}}) {
      const engine::Variant names = record.get(names_key, {});
      const engine::Variant colors = record.get(colors_key, {});
      // A missing or wrongly typed list skips this pair only: spectators are still read when the
      // players' lists are unusable.
      if (!names.is_array() || !colors.is_array()) continue;
      // Names and colours are matched by position as far as the shorter list goes: three names
      // with two colours give two pairs, and the third name keeps any colour already known.
      const std::size_t n = std::min(names.as_array().size(), colors.as_array().size());
      for (std::size_t i = 0; i < n; ++i) {
        const engine::Variant& name = names.as_array()[i];
        const std::string color = text_or_empty(colors.as_array()[i]);
        if (name.is_string() && is_name_color(color)) relay_name_colors[name.as_string()] = color;
      }
    }
  }
  room_info_received.emit(info);
}

void Network::receive_room_chat_history(const engine::Array& args) {
  if (args.empty() || !args[0].is_array()) return;
  const engine::Array& history = args[0].as_array();
  // The server's history replaces the local one, so lines already recorded here are not doubled.
  relay_room_chat_history.clear();
  for (const engine::Variant& item : history) {
    if (!item.is_array() || item.as_array().size() < 3) continue;
    // A history line is ordered name, colour, message, unlike a live chat call, where the message
    // is second and the colour third.
    const engine::Array& line = item.as_array();
    // A bad line is left out alone; the rest of the history is still taken.
    if (!line[0].is_string() || !line[2].is_string() || !fits_chat_limit(line[2].as_string())) continue;
    std::string color = text_or_empty(line[1]);
    if (!is_name_color(color)) color.clear();
    _record_relay_chat(relay_room_chat_history, line[0].as_string(), line[2].as_string(), color);
  }
  room_chat_history_received.emit(history);
}

void Network::relay_server_call(const std::string& method, const engine::Array& args) {
  // Reads an argument by position, giving an empty text when it is absent or not a text, so
  // optional ones need no size check.
  auto text = [&](std::size_t i) { return i < args.size() ? text_or_empty(args[i]) : std::string(); };
  if (method == "receive_match_list") {
    if (!args.empty() && args[0].is_array()) match_list_received.emit(args[0].as_array());
  } else if (method == "receive_player_count") {
    if (!args.empty() && args[0].is_int()) player_count_received.emit(args[0].as_int());
  } else if (method == "receive_room_info") {
    receive_room_info(args);
  } else if (method == "receive_name_color") {
    if (args.size() >= 2 && args[0].is_string() && is_name_color(text(1)))
      relay_name_colors[text(0)] = text(1);
  } else if (method == "receive_name_colors") {
    if (args.empty() || !args[0].is_dictionary()) return;
    // Entries are judged one by one, so an invalid colour does not keep the others from being
    // stored.
    for (const auto& [name, color] : args[0].as_dictionary())
      if (name.is_string() && is_name_color(text_or_empty(color)))
        relay_name_colors[name.as_string()] = color.as_string();
  } else if (method == "receive_room_chat" || method == "receive_relay_chat") {
    if (args.size() < 2 || !args[0].is_string() || !args[1].is_string() || args[1].as_string().empty() ||
        !fits_chat_limit(args[1].as_string()))
      return;
    // The name is taken as the server gives it, without the registered_name lookup that a line
    // from the peer goes through.
    const std::string sender = args[0].as_string();
    std::string color = text(2);
    if (!is_name_color(color)) color.clear();
    if (!color.empty()) relay_name_colors[sender] = color;
    // Both chats share the checks above; the method name only picks the history and the signal.
    if (method == "receive_room_chat") {
      _record_relay_chat(relay_room_chat_history, sender, args[1].as_string(), color);
      room_chat_received.emit(sender, args[1].as_string());
    } else {
      _record_relay_chat(relay_match_chat_history, sender, args[1].as_string(), color);
      relay_chat_received.emit(sender, args[1].as_string());
    }
  } else if (method == "receive_room_chat_history") {
    receive_room_chat_history(args);
  } else if (method == "spectate_request") {
    spectate_request(args);
  } else if (method == "spectate_accept") {
    spectate_accept(args);
  } else if (method == "spectate_ended") {
    spectate_ended(args);
  } else if (method == "receive_spectate_declined") {
    // A refusal counts only while a request is waiting, so a late or repeated one emits nothing.
    if (!relay_spectate_pending) return;
    relay_spectate_pending = false;
    spectate_declined.emit(text(0));
  } else {
    // An unknown name is logged and otherwise ignored; the session goes on.
    engine::log_info(LOG, "relay: unhandled " + method);
  }
}

void Network::_reset_relay_room() {
  relay_id = 0;
  relay_room_code.clear();
  relay_room_info = {};
  relay_room_chat_history.clear();
  relay_match_chat_history.clear();
  relay_match_settings = {};
  relay_ready = false;
  peer_ready = false;
  lan_ready.clear();
  // Colours are kept by name alone, so without this a player of the next room could inherit the
  // colour of a namesake.
  relay_name_colors.clear();
  _stop_relay_spectating();
  match_live = false;
  relay_spectator_frames = {};
  // The first poll after a reset comes one full interval later.
  room_info_wait_ms_ = ROOM_INFO_INTERVAL_MS;
}

void Network::update_relay(std::int64_t elapsed_ms) {
  room_info_wait_ms_ -= elapsed_ms;
  if (room_info_wait_ms_ > 0) return;
  // The wait restarts in full and the overshoot is dropped: with 100 ms left, a step of 5000 ms
  // causes one poll, not a burst.
  room_info_wait_ms_ = ROOM_INFO_INTERVAL_MS;
  // Without a code there is no room to ask about, but the spectators' updates still go out at this
  // pace.
  if (!relay_room_code.empty()) request_room_info(relay_room_code);
  push_spectator_updates();
}

}  // namespace net
