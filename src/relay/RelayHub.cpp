/*
 * Takes each client's frame down one of two roads: a player's relay call already in canonical form
 * is spliced into its outgoing bytes, and everything else is decoded and dispatched by name
 * through a table of handlers. Membership is kept on both sides, as ids in the room and as a role
 * and room pointer in the client, so joining, leaving and closing a room must change the two
 * together. Handlers check everything first and change state after, so a refused call leaves
 * nothing half done. Replies are built by `call` and `encode_call`.
 */
#include "relay/RelayHub.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/MsgPack.h"
#include "relay/CanonicalScan.h"
#include "relay/TextRules.h"

namespace relay {

namespace {

constexpr std::string_view LOG = "Relay";
// With 24 letters, six places give 24^6 = 191,102,976 codes, so at the default cap of 5000 rooms a
// random code is almost never in use.
constexpr std::size_t CODE_LENGTH = 6;
// Upper-case letters without I and O, which read like digits.
constexpr std::string_view CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ";
// The longest code `find_room` will look up. It must not fall below CODE_LENGTH, or no room could
// be found by its code.
constexpr std::size_t MAX_CODE_LENGTH = 6;

// Null when the argument is missing or not a string. The pointer leads into `args`, so it is good
// only as long as `args` is.
const std::string* text_at(const engine::Array& args, std::size_t i) {
  return i < args.size() && args[i].is_string() ? &args[i].as_string() : nullptr;
}

// Only a real boolean counts; a missing argument or one of another type gives the fallback.
bool flag_at(const engine::Array& args, std::size_t i, bool fallback) {
  return i < args.size() && args[i].is_bool() ? args[i].as_bool() : fallback;
}

// Changes ASCII letters only and leaves all other bytes alone, so the length stays the same and
// multi-byte characters stay whole.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The arguments of a relayed call as the contract gives them: an array is spread, null is none,
// anything else is the only argument.
engine::Array spread(const engine::Array& args) {
  // args[0] is the method name, so the value is args[1]: ["m", 5] gives [5], ["m", [1, 2]] gives
  // [1, 2], and ["m"] or ["m", null] gives []. Anything after args[1] is ignored.
  if (args.size() < 2 || args[1].is_nil()) return {};
  if (args[1].is_array()) return args[1].as_array();
  return engine::Array{args[1]};
}

}  // namespace

// Both `as_sent` and `relay` check against this set, so the two roads allow the same names.
// `std::less<>` lets them look up a string_view without building a string.
const std::set<std::string, std::less<>>& relayable_names() {
  static const std::set<std::string, std::less<>> names{
      // The session and the turn exchange.
      "register_player", "sync_ids", "send_match_data", "end_turn_simulation", "multiplayer_commit_hash",
      "send_action_reveal", "opponent_received_action", "opponent_tick", "receive_player_timer",
      "check_players_ready", "check_opponent_sent_action", "my_turn_started", "check_tick_sync",
      "wait_for_client_actionable", "client_turn_synced", "client_actionable", "wait_for_client_turn_end",
      "client_turn_end_synced", "client_turn_end",
      // The match's own messages and the resynchronisation.
      "open_chara_select", "sync_name_color", "sync_character_selection", "send_rematch_request",
      "player_forfeit", "player_emote", "send_chat_message", "receive_style_save_request",
      "receive_style_save_response", "send_resim_request", "deny_resim", "multiplayer_resim",
      "send_opponent_replay_for_resim", "finalize_resim",
      // The parts of a call too large for one message.
      "receive_message_part",
      // The start of a locked-in match.
      "go_button_activate", "go_button_pressed", "match_mods_missing",
      // The room: ready flags and the host's match settings.
      "receive_ready_state", "receive_ready_request", "receive_clear_ready", "receive_relay_match_settings",
      // Replay challenges.
      "receive_relay_replay_challenge", "receive_relay_replay_challenge_accepted",
      "receive_relay_replay_challenge_declined", "receive_relay_replay_challenge_cancelled"};
  return names;
}

const std::set<std::string, std::less<>>& spectator_relayable_names() {
  static const std::set<std::string, std::less<>> names{
      "receive_room_chat_history", "match_started_for_spectators", "match_ended_for_spectators",
      "spectator_replay_update",   "spectator_sync_timers",        "spectator_turn_ready",
      "spectator_player_forfeit"};
  return names;
}

// The arguments stay a nested array even when there are none: the call then reads [method, []].
engine::Bytes encode_call(std::string_view method, const engine::Array& args) {
  return engine::encode_msgpack(engine::Array{std::string(method), args});
}

RelayHub::RelayHub(RelayConfig config, Send send)
    : config_(std::move(config)), send_(std::move(send)), rng_(std::random_device{}()) {}

// A call that clients may make needs an entry here; `receive` answers a name it does not find with
// "Unknown call.".
const std::map<std::string, RelayHub::Handler, std::less<>>& RelayHub::handlers() {
  static const std::map<std::string, Handler, std::less<>> table{
      {"create_match", &RelayHub::create_match},
      {"set_match_version", &RelayHub::set_match_version},
      {"player_join_game", &RelayHub::player_join_game},
      {"fetch_match_list", &RelayHub::fetch_match_list},
      {"fetch_player_count", &RelayHub::fetch_player_count},
      {"fetch_room_info", &RelayHub::fetch_room_info},
      {"leave_match", &RelayHub::leave_match},
      {"relay", &RelayHub::relay},
      {"relay_to_spectators", &RelayHub::relay_to_spectators},
      {"relay_room_chat", &RelayHub::relay_room_chat},
      {"relay_chat", &RelayHub::relay_chat},
      {"request_spectate", &RelayHub::request_spectate},
      {"spectator_accept", &RelayHub::spectator_accept},
      {"end_spectate", &RelayHub::end_spectate},
  };
  return table;
}

// Counts bytes and keeps the letters' case: "FFaa00" passes unchanged, while "#ffaa0" has six
// bytes but fails on the '#'. Empty therefore means no usable colour.
std::string RelayHub::valid_color(const engine::Variant& v) {
  if (!v.is_string() || v.as_string().size() != 6) return "";
  const std::string& s = v.as_string();
  const bool hex = std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  return hex ? s : "";
}

// A value that is not a string comes back empty, so callers treat a wrong type just like a missing
// text.
std::string RelayHub::clean_text(const engine::Variant& v, std::size_t max_chars) {
  if (!v.is_string()) return "";
  // The codec only lets valid UTF-8 through.
  return clean_unicode_text(v.as_string(), max_chars);
}

// Ids only count up, so one that outlives its client can never mean a later client. Id 0 stays
// free to mean "nobody", as in `Room::guest`.
std::int64_t RelayHub::connect() {
  const std::int64_t id = next_id_++;
  clients_[id].id = id;
  return id;
}

// The client must leave before it is erased: `leave` still reads its name and room to tell the
// others, and a room left pointing at an erased host would make `clients_.at` throw.
void RelayHub::disconnect(std::int64_t id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  leave(it->second, "disconnected");
  clients_.erase(it);
}

// Matches the fixed head of the frame, checks the method name and the value, then builds the
// outgoing call by copying byte ranges. It reads only `config_` and the constant name sets,
// neither of which changes after construction, so it needs no lock. Each early return leaves `out`
// empty, which sends the frame the general way.
RelayHub::AsSent RelayHub::as_sent(std::span<const std::uint8_t> frame) const {
  // [ "relay" or "relay_to_spectators", [ method (a short text), value ] ]
  static constexpr std::uint8_t RELAY[] = {0x92, 0xa5, 'r', 'e', 'l', 'a', 'y', 0x92};
  static constexpr std::uint8_t TO_SPECTATORS[] = {0x92, 0xb3, 'r', 'e', 'l', 'a', 'y', '_', 't', 'o', '_', 's',
                                                   'p', 'e', 'c', 't', 'a', 't', 'o', 'r', 's', 0x92};
  auto starts = [&](std::span<const std::uint8_t> prefix) {
    return frame.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), frame.begin());
  };
  AsSent result;
  const bool to_spectators = starts(TO_SPECTATORS);
  if (!to_spectators && !starts(RELAY)) return result;
  std::span<const std::uint8_t> rest = frame.subspan(to_spectators ? sizeof TO_SPECTATORS : sizeof RELAY);
  // A short text's header byte is 0xa0 plus its length, at most 31. "end_turn_simulation" has 19
  // bytes, so its header is 0xb3 and `method_size` is 20 with the header. A longer name such as
  // "receive_relay_replay_challenge_accepted" (39 bytes) goes the general way.
  if (rest.empty() || rest[0] < 0xa0 || rest[0] > 0xbf) return result;
  const std::size_t method_size = 1 + (rest[0] & 0x1fu);
  // At least one byte must follow the name, since value[0] is read below.
  if (rest.size() <= method_size) return result;
  const std::string_view method(reinterpret_cast<const char*>(rest.data()) + 1, method_size - 1);
  const auto& allowed = to_spectators ? spectator_relayable_names() : relayable_names();
  // No error is given here; the general way finds the same name missing and answers the client.
  if (!allowed.contains(method)) return result;
  const std::span<const std::uint8_t> value = rest.subspan(method_size);
  ScanLimits limits;
  limits.max_string_bytes = config_.max_message_bytes;
  // The value's bytes reach the receivers without being decoded, so this scan is the only check
  // they get on this road. What it turns down is left to the decoder.
  if (!is_canonical_value(value, limits, 2, 4)) return result;

  // The call the receivers get: [method, the value spread as the arguments].
  engine::Bytes& out = result.out;
  result.to_spectators = to_spectators;
  // Two bytes besides the copied ranges: the outer array header and, for a single value, the
  // header of the argument array.
  out.reserve(2 + method_size + value.size());
  out.push_back(0x92);
  out.insert(out.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(method_size));
  // Does on bytes what `spread` does on decoded values, and the two must change together: null
  // becomes the empty array 0x90, an array is copied as it is, and anything else gets 0x91 in
  // front, so the value 0x05 goes out as 0x91 0x05.
  const std::uint8_t type = value[0];
  const bool is_array = (type >= 0x90 && type <= 0x9f) || type == 0xdc || type == 0xdd;
  if (type == 0xc0) {
    out.push_back(0x90);
  } else {
    if (!is_array) out.push_back(0x91);
    out.insert(out.end(), value.begin(), value.end());
  }
  return result;
}

// Returns false before anything is sent, so `receive` can still decode the frame without a call
// going out twice.
bool RelayHub::relay_as_sent(Client& client, AsSent& as_sent) {
  if (as_sent.out.empty()) return false;
  if (client.role != Role::Host && client.role != Role::Guest) return false;
  Room* room = room_of(client);
  if (!room) return false;
  if (as_sent.to_spectators) {
    // Several receivers may need the same bytes, so they are copied here; the single receiver
    // below can take them by move.
    for (std::int64_t id : room->spectators) send_(id, as_sent.out);
  } else {
    const std::int64_t other = client.role == Role::Host ? room->guest : room->host;
    // A host still alone in its room has no one to send to. The call is dropped but counts as
    // handled, as in `relay`.
    if (other != 0) send_(other, std::move(as_sent.out));
  }
  return true;
}

void RelayHub::receive(std::int64_t id, std::span<const std::uint8_t> frame) {
  AsSent made = as_sent(frame);
  receive(id, frame, made);
}

void RelayHub::receive(std::int64_t id, std::span<const std::uint8_t> frame, AsSent& made) {
  // An id that is not connected, perhaps just removed, is ignored, as there is no client left to
  // answer.
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  Client& client = it->second;
  // Most calls are a player's relayed turn: passed on as sent, without decoding, when sent as the
  // codec writes it (which then is exactly what decoding and encoding it again would give).
  if (relay_as_sent(client, made)) return;
  // These limits bound what one frame can make the decoder build: nesting of 32, 65,536 elements
  // in one container and 262,144 in all. A string may be as long as the whole message.
  engine::DecodeLimits limits;
  limits.max_bytes = config_.max_message_bytes;
  limits.max_depth = 32;
  limits.max_container_elements = 1u << 16;
  limits.max_total_elements = 1u << 18;
  limits.max_string_bytes = config_.max_message_bytes;
  engine::DecodeResult decoded = engine::decode_msgpack(frame, limits);
  // The size is tested before the elements are indexed, so the order of these conditions matters.
  // Past this point the frame is known to be [string, array].
  if (!decoded || !decoded->is_array() || decoded->as_array().size() != 2 ||
      !decoded->as_array()[0].is_string() || !decoded->as_array()[1].is_array()) {
    engine::log_info(LOG, "client " + std::to_string(id) + " sent a bad frame");
    error(client, "Bad message.");
    return;
  }
  // A reference into `decoded`, as are the arguments the handler gets, so `decoded` must live
  // until the handler returns.
  const std::string& method = decoded->as_array()[0].as_string();
  auto handler = handlers().find(method);
  if (handler == handlers().end()) {
    engine::log_info(LOG, "client " + std::to_string(id) + " called an unknown method");
    error(client, "Unknown call.");
    return;
  }
  (this->*handler->second)(client, decoded->as_array()[1].as_array());
}

void RelayHub::call(std::int64_t id, std::string_view method, const engine::Array& args) {
  send_(id, encode_call(method, args));
}

void RelayHub::error(const Client& client, const std::string& message) {
  call(client.id, "server_error", {message});
}

RelayHub::Room* RelayHub::room_of(const Client& client) { return client.room; }

// Codes match in either case: "abcdef" finds room "ABCDEF". The pointer stays good until the room
// is erased, because a std::map does not move its entries.
RelayHub::Room* RelayHub::find_room(const engine::Variant& code) {
  if (!code.is_string() || code.as_string().empty() || code.as_string().size() > MAX_CODE_LENGTH)
    return nullptr;
  auto it = rooms_.find(upper(code.as_string()));
  return it == rooms_.end() ? nullptr : &it->second;
}

// Draws again until the code is unused. It relies on `create_match` holding the number of rooms at
// `max_rooms`, far below the number of codes by default.
std::string RelayHub::new_code() {
  // Both ends of the distribution are included, hence the -1: it draws 0 to 23 for 24 letters.
  std::uniform_int_distribution<std::size_t> pick(0, CODE_ALPHABET.size() - 1);
  for (;;) {
    std::string code(CODE_LENGTH, ' ');
    for (char& c : code) c = CODE_ALPHABET[pick(rng_)];
    if (!rooms_.contains(code)) return code;
  }
}

// Compares the keys rather than the names as written, so two spellings with one key clash. Callers
// ask before adding the newcomer, so it cannot clash with itself.
bool RelayHub::name_taken(const Room& room, const std::string& name) const {
  const std::string wanted = name_key(name);
  auto same = [&](std::int64_t id) {
    auto it = clients_.find(id);
    return it != clients_.end() && it->second.name_key == wanted;
  };
  return same(room.host) || (room.guest != 0 && same(room.guest)) ||
         std::any_of(room.spectators.begin(), room.spectators.end(), same);
}

// Encodes once and sends the same bytes to each member. Pass the sender's id as `except` to spare
// it an echo; an empty guest slot (0) is skipped.
void RelayHub::tell_members(const Room& room, std::int64_t except, std::string_view method,
                            const engine::Array& args) {
  const engine::Bytes frame = encode_call(method, args);
  auto tell = [&](std::int64_t id) {
    if (id != 0 && id != except) send_(id, frame);
  };
  tell(room.host);
  tell(room.guest);
  for (std::int64_t id : room.spectators) tell(id);
}

// Arguments in order: player name, public flag, room name, colour, charloader flag. Only the
// player name is required; the flags default to true and the texts to empty.
void RelayHub::create_match(Client& client, const engine::Array& args) {
  if (client.role != Role::None) return error(client, "You are already in a room.");
  const std::string name = clean_text(args.size() > 0 ? args[0] : engine::Variant(), config_.max_name_chars);
  if (name.empty()) return error(client, "Enter a name.");
  if (rooms_.size() >= config_.max_rooms) return error(client, "The server is full.");
  const std::string code = new_code();
  // Made in place in the map, so the address stored in `client.room` below stays good until
  // `close_room` erases the entry.
  Room& room = rooms_[code];
  room.code = code;
  room.is_public = flag_at(args, 1, true);
  room.name = clean_text(args.size() > 2 ? args[2] : engine::Variant(), config_.max_room_name_chars);
  room.charloader_enabled = flag_at(args, 4, true);
  room.host = client.id;
  client.name = name;
  client.name_key = name_key(name);
  client.color = valid_color(args.size() > 3 ? args[3] : engine::Variant());
  client.room = &room;
  client.role = Role::Host;
  engine::log_info(LOG, "client " + std::to_string(client.id) + " opened room " + code);
  call(client.id, "your_relay_id", {client.id});
  call(client.id, "receive_match_id", {code});
}

// Calls from anyone but the host are ignored without an answer. A missing or wrong argument clears
// the version.
void RelayHub::set_match_version(Client& client, const engine::Array& args) {
  Room* room = room_of(client);
  if (!room || client.role != Role::Host) return;
  room->version = clean_text(args.size() > 0 ? args[0] : engine::Variant(), config_.max_version_chars);
}

// Arguments in order: name, room code, colour. Each refusal goes out as room_join_deny rather than
// server_error, and only the first failed check is reported: an unknown code wins over an empty
// name.
void RelayHub::player_join_game(Client& client, const engine::Array& args) {
  if (client.role != Role::None) return call(client.id, "room_join_deny", {"You are already in a room."});
  const std::string name = clean_text(args.size() > 0 ? args[0] : engine::Variant(), config_.max_name_chars);
  Room* room = find_room(args.size() > 1 ? args[1] : engine::Variant());
  if (!room) return call(client.id, "room_join_deny", {"Room not found."});
  if (room->guest != 0) return call(client.id, "room_join_deny", {"That room is full."});
  if (name.empty()) return call(client.id, "room_join_deny", {"Enter a name."});
  if (name_taken(*room, name)) return call(client.id, "room_join_deny", {"That name is taken in this room."});
  room->guest = client.id;
  client.name = name;
  client.name_key = name_key(name);
  client.color = valid_color(args.size() > 2 ? args[2] : engine::Variant());
  client.room = room;
  client.role = Role::Guest;
  engine::log_info(LOG, "client " + std::to_string(client.id) + " joined room " + room->code);
  // Runs once the membership is recorded and before the first message of the join goes out.
  if (joined_) joined_(client.id, room->host);
  call(client.id, "your_relay_id", {client.id});
  call(client.id, "room_join_confirm");
  // The Variant makes the whole history one argument: two entries go as [[first, second]], not as
  // two arguments.
  call(client.id, "receive_room_chat_history", {engine::Variant(chat_history(*room))});
  // Each player learns the other's id with the news, so that its link can name the sender of what
  // the server passes on.
  call(room->host, "player_connected_relay", {room->guest});
  call(room->guest, "player_connected_relay", {room->host});
}

// Private rooms are only left out of this list; anyone who knows the code can still join. The list
// comes in order of code, as the map keeps it.
void RelayHub::fetch_match_list(Client& client, const engine::Array&) {
  engine::Array list;
  for (const auto& [code, room] : rooms_) {
    if (!room.is_public) continue;
    // `at` cannot miss, because a room never outlives its host: when the host leaves or
    // disconnects, the room is closed first.
    const Client& host = clients_.at(room.host);
    list.push_back(engine::Dictionary{{"code", code},
                                      {"name", room.name},
                                      {"host", host.name},
                                      {"started", room.guest != 0},
                                      {"players", room.guest != 0 ? 2 : 1},
                                      {"max_players", 2},
                                      {"version", room.version},
                                      {"charloader_enabled", room.charloader_enabled}});
  }
  call(client.id, "receive_match_list", {engine::Variant(list)});
}

// Counts every connected client, whether in a room or not, the asker included.
void RelayHub::fetch_player_count(Client& client, const engine::Array&) {
  call(client.id, "receive_player_count", {static_cast<std::int64_t>(clients_.size())});
}

// The name and colour lists run in step, so index i in both is the same person, host first. A
// missing colour still goes in as an empty text to keep them aligned.
engine::Dictionary RelayHub::room_info(const Room& room) const {
  engine::Array players, player_colors, spectators, spectator_colors;
  for (std::int64_t id : {room.host, room.guest}) {
    if (id == 0) continue;
    players.push_back(clients_.at(id).name);
    player_colors.push_back(clients_.at(id).color);
  }
  for (std::int64_t id : room.spectators) {
    spectators.push_back(clients_.at(id).name);
    spectator_colors.push_back(clients_.at(id).color);
  }
  return engine::Dictionary{{"code", room.code},
                            {"exists", true},
                            {"name", room.name},
                            {"players", players},
                            {"player_colors", player_colors},
                            {"spectators", spectators},
                            {"spectator_colors", spectator_colors}};
}

// Works for private rooms too and needs no membership.
void RelayHub::fetch_room_info(Client& client, const engine::Array& args) {
  const engine::Variant code = args.size() > 0 ? args[0] : engine::Variant();
  if (const Room* room = find_room(code)) return call(client.id, "receive_room_info", {room_info(*room)});
  // The code goes back cleaned and cut, so an overlong text is not echoed in full; a value that is
  // not a string comes back as an empty code.
  const std::string asked = code.is_string() ? clean_text(code, MAX_CODE_LENGTH) : "";
  call(client.id, "receive_room_info", {engine::Dictionary{{"code", upper(asked)}, {"exists", false}}});
}

void RelayHub::leave_match(Client& client, const engine::Array&) { leave(client, "left"); }

// Room and role are copied and then cleared before anyone is told, so the client is free to open
// or join another room. Its name is kept, since the messages below need it. Without a room this
// does nothing more.
void RelayHub::leave(Client& client, const std::string& reason) {
  Room* room = room_of(client);
  const Role role = client.role;
  client.room = nullptr;
  client.role = Role::None;
  if (!room) return;
  switch (role) {
    case Role::Host:
      // This erases the room, so `room` must not be used afterwards.
      close_room(*room, client.name, reason);
      break;
    case Role::Guest:
      // Frees the slot for another guest. The room stays open, and its spectators stay in it.
      room->guest = 0;
      call(room->host, "receive_opponent_left", {client.name, reason});
      engine::log_info(LOG, "client " + std::to_string(client.id) + " left room " + room->code);
      break;
    case Role::Spectator:
      // Taken off the list first, so that nothing more is relayed to it.
      std::erase(room->spectators, client.id);
      call(room->host, "spectate_ended", {client.id});
      if (room->guest != 0) call(room->guest, "spectate_ended", {client.id});
      break;
    case Role::None:
      break;
  }
}

void RelayHub::close_room(Room& room, const std::string& closer, const std::string& reason) {
  // The host is out already; everyone else in the room is put out of it and told once.
  const std::string code = room.code;
  // Only the members' own fields are reset. Calling `leave` for them instead would send more
  // notices and change the spectator list while the loop below walks it.
  if (room.guest != 0) {
    Client& guest = clients_.at(room.guest);
    guest.room = nullptr;
    guest.role = Role::None;
    call(guest.id, "receive_opponent_left", {closer, reason});
    // 0 is no client's id, which tells the end of the whole room from one spectator's departure,
    // where `leave` sends that spectator's id.
    call(guest.id, "spectate_ended", {0, reason, closer});
  }
  for (std::int64_t id : room.spectators) {
    Client& spectator = clients_.at(id);
    spectator.room = nullptr;
    spectator.role = Role::None;
    call(id, "spectate_ended", {0, reason, closer});
  }
  // By now no client points at the room. `room` is dead after this line, which is why the log uses
  // the copied code.
  rooms_.erase(code);
  engine::log_info(LOG, "room " + code + " closed");
}

// Handles what `as_sent` passed over, such as names over 31 bytes or values not in canonical form.
// A client that is no player gets no answer; a player gets an error for a name not on the list.
void RelayHub::relay(Client& client, const engine::Array& args) {
  Room* room = room_of(client);
  const std::string* method = text_at(args, 0);
  if (!room || (client.role != Role::Host && client.role != Role::Guest)) return;
  if (!method || !relayable_names().contains(*method)) {
    engine::log_info(LOG,
                     "client " + std::to_string(client.id) + " tried to relay a call that is not relayable");
    return error(client, "That call cannot be relayed.");
  }
  const std::int64_t other = client.role == Role::Host ? room->guest : room->host;
  // Without a second player the call is dropped silently; nothing is kept for a guest who joins
  // later.
  if (other != 0) call(other, *method, spread(args));
}

void RelayHub::relay_to_spectators(Client& client, const engine::Array& args) {
  Room* room = room_of(client);
  const std::string* method = text_at(args, 0);
  if (!room || (client.role != Role::Host && client.role != Role::Guest)) return;
  if (!method || !spectator_relayable_names().contains(*method)) {
    engine::log_info(LOG,
                     "client " + std::to_string(client.id) + " tried to relay a call that is not relayable");
    return error(client, "That call cannot be relayed.");
  }
  // Encoded once for all spectators.
  const engine::Bytes frame = encode_call(*method, spread(args));
  for (std::int64_t id : room->spectators) send_(id, frame);
}

engine::Array RelayHub::chat_history(const Room& room) const {
  engine::Array entries;
  // The order here is name, colour, message, while the live receive_room_chat call sends name,
  // message, colour.
  for (const ChatEntry& e : room.chat) entries.push_back(engine::Array{e.name, e.color, e.message});
  return entries;
}

// Open to any member, spectators included. The sender gets no echo.
void RelayHub::relay_room_chat(Client& client, const engine::Array& args) {
  Room* room = room_of(client);
  if (!room) return;
  const std::string message =
      clean_text(args.size() > 0 ? args[0] : engine::Variant(), config_.max_chat_chars);
  if (message.empty()) return;
  // Name and colour are stored with the message, so the entry still reads right after its sender
  // has gone. At the default cap of 50, the 51st message pushes out the oldest.
  room->chat.push_back({client.name, client.color, message});
  while (room->chat.size() > config_.chat_history_cap) room->chat.pop_front();
  tell_members(*room, client.id, "receive_room_chat", {client.name, message, client.color});
}

// Like `relay_room_chat`, but nothing is stored, so later arrivals never see these messages.
void RelayHub::relay_chat(Client& client, const engine::Array& args) {
  Room* room = room_of(client);
  if (!room) return;
  const std::string message =
      clean_text(args.size() > 0 ? args[0] : engine::Variant(), config_.max_chat_chars);
  if (message.empty()) return;
  tell_members(*room, client.id, "receive_relay_chat", {client.name, message, client.color});
}

// Only a room with both players can be watched, and at the default cap the ninth spectator gets
// "full". The refusals are short codes, not sentences.
void RelayHub::request_spectate(Client& client, const engine::Array& args) {
  if (client.role != Role::None) return call(client.id, "receive_spectate_declined", {"in_room"});
  const std::string name = clean_text(args.size() > 0 ? args[0] : engine::Variant(), config_.max_name_chars);
  Room* room = find_room(args.size() > 1 ? args[1] : engine::Variant());
  if (!room) return call(client.id, "receive_spectate_declined", {"not_found"});
  if (room->guest == 0) return call(client.id, "receive_spectate_declined", {"not_in_game"});
  if (room->spectators.size() >= config_.max_spectators)
    return call(client.id, "receive_spectate_declined", {"full"});
  if (name.empty()) return call(client.id, "receive_spectate_declined", {"no_name"});
  if (name_taken(*room, name)) return call(client.id, "receive_spectate_declined", {"name_taken"});
  // The client counts as a spectator from here on, before any player accepts: it takes up a place,
  // gets room chat and receives what is relayed to spectators.
  room->spectators.push_back(client.id);
  client.name = name;
  client.name_key = name_key(name);
  client.color = valid_color(args.size() > 2 ? args[2] : engine::Variant());
  client.room = room;
  client.role = Role::Spectator;
  if (joined_) joined_(client.id, room->host);
  call(client.id, "receive_room_chat_history", {engine::Variant(chat_history(*room))});
  call(room->host, "spectate_request", {client.id});
  // The guest is known to be there, as the "not_in_game" check above returned otherwise.
  call(room->guest, "spectate_request", {client.id});
}

void RelayHub::spectator_accept(Client& client, const engine::Array& args) {
  Room* room = room_of(client);
  if (!room || (client.role != Role::Host && client.role != Role::Guest)) return;
  if (args.size() < 2 || !args[0].is_int() || !args[1].is_dictionary())
    return error(client, "Bad spectator acceptance.");
  const std::int64_t id = args[0].as_int();
  // Only a spectator of this very room can be reached, so a player cannot address other clients by
  // id. One that has left in the meantime is passed over silently.
  if (std::find(room->spectators.begin(), room->spectators.end(), id) == room->spectators.end()) return;
  // No acceptance is remembered, so if both players accept, the spectator gets both calls.
  call(id, "spectate_accept", {args[1]});
}

// Ignored for players, who leave through `leave_match`, so a stray call cannot close a host's
// room.
void RelayHub::end_spectate(Client& client, const engine::Array&) {
  if (client.role == Role::Spectator) leave(client, "left");
}

}  // namespace relay
