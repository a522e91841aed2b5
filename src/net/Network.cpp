#include "net/Network.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Log.h"
#include "net/Message.h"
#include "net/ModCheck.h"
#include "net/ProfanityFilter.h"
#include "net/direct/DirectLink.h"
#include "net/relay/SpectatorFeed.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/match/Game.h"
#include "sim/replay/Version.h"
#include "sim/style/SelectedStyles.h"
#include "store/lobby/SteamLobby.h"

namespace net {

namespace {

constexpr std::string_view LOG = "Network";
constexpr std::int64_t ASSIGN_PAUSE_MS = 100;
constexpr std::int64_t ASSIGN_PAUSES = 30;

void console(const std::string& line) { engine::log_info(LOG, line); }

std::string describe(const engine::Variant& v) {
  if (v.is_string()) return v.as_string().substr(0, 80);
  if (v.is_int()) return std::to_string(v.as_int());
  return engine::Variant::type_name(v.type());
}

bool is_side(std::int64_t pid) { return pid == 1 || pid == 2; }

}  // namespace

Network::Network() : version(std::string(sim::VERSION)) {
  // The side shuffle draws from a generator seeded from the clock and the platform's entropy.
  std::random_device device;
  shuffle_rng_.seed(device() ^
                    static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // The internal steps of the commitment and the acceptance lists themselves never run from the wire.
  for (const char* name :
       {"_whitelist_rpc_method", "_blacklist_rpc_method", "submit_action", "_reset_commit_state",
        "_announce_turn_ready", "_try_send_reveal", "_rpc_sender_is_opponent", "_wire_player_id",
        "_snapshot_value", "_canonical_value", "compute_commit_hash", "generate_nonce"})
    rpc_blacklist_.insert(name);
  for (const auto& [name, method] : catalogue())
    if (!rpc_blacklist_.contains(name)) _whitelist_rpc_method(name);
}

Network::~Network() = default;

// The remote functions. player_disconnected is a transport event on every link and is not here:
// a peer must not be able to report its opponent gone.
const std::map<std::string, Network::Method>& Network::catalogue() {
  using K = Kind;
  static const std::map<std::string, Method> methods = {
      {"register_player", {K::RemoteSync, 3, 3, &Network::register_player}},
      // A piece of a call too large for one packet (LargeMessage.h).
      {std::string(PART_CALL), {K::Remote, 3, 3, &Network::receive_message_part}},
      {"sync_ids", {K::RemoteSync, 1, 1, &Network::sync_ids}},
      {"test_relay", {K::Remote, 0, 0, &Network::test_relay}},
      {"send_match_data", {K::RemoteSync, 1, 1, &Network::send_match_data}},
      {"end_turn_simulation", {K::RemoteSync, 2, 2, &Network::end_turn_simulation}},
      {"multiplayer_commit_hash", {K::Remote, 2, 2, &Network::multiplayer_commit_hash}},
      {"send_action_reveal", {K::Remote, 5, 5, &Network::send_action_reveal}},
      {"opponent_received_action", {K::Remote, 0, 0, &Network::opponent_received_action}},
      {"opponent_tick", {K::Remote, 0, 0, &Network::opponent_tick}},
      {"receive_player_timer", {K::RemoteSync, 2, 2, &Network::receive_player_timer}},
      {"check_players_ready", {K::RemoteSync, 0, 0, &Network::check_players_ready_call}},
      {"check_opponent_sent_action", {K::Remote, 0, 0, &Network::check_opponent_sent_action}},
      {"my_turn_started", {K::Remote, 1, 1, &Network::no_effect}},
      {"check_tick_sync", {K::Remote, 1, 1, &Network::no_effect}},
      {"wait_for_client_actionable", {K::Remote, 0, 0, &Network::no_effect}},
      {"client_turn_synced", {K::RemoteSync, 0, 0, &Network::client_turn_synced}},
      {"client_actionable", {K::Remote, 0, 0, &Network::client_actionable_call}},
      {"wait_for_client_turn_end", {K::Remote, 0, 0, &Network::no_effect}},
      {"client_turn_end_synced", {K::RemoteSync, 0, 0, &Network::client_turn_end_synced}},
      {"client_turn_end", {K::Remote, 0, 0, &Network::client_turn_end_call}},
      {"open_chara_select", {K::RemoteSync, 0, 0, &Network::open_chara_select}},
      {"sync_name_color", {K::RemoteSync, 2, 2, &Network::sync_name_color}},
      {"sync_character_selection", {K::RemoteSync, 2, 3, &Network::sync_character_selection}},
      {"send_rematch_request", {K::RemoteSync, 1, 1, &Network::send_rematch_request}},
      {"player_forfeit", {K::RemoteSync, 1, 1, &Network::player_forfeit}},
      {"player_emote", {K::RemoteSync, 2, 2, &Network::player_emote}},
      {"send_chat_message", {K::RemoteSync, 2, 2, &Network::send_chat_message}},
      {"receive_style_save_request", {K::Remote, 3, 3, &Network::receive_style_save_request}},
      {"receive_style_save_response", {K::Remote, 4, 4, &Network::receive_style_save_response}},
      {"go_button_activate", {K::Remote, 0, 0, &Network::go_button_activate}},
      {"go_button_pressed", {K::Remote, 0, 0, &Network::go_button_pressed}},
      {"match_mods_missing", {K::RemoteSync, 2, 3, &Network::match_mods_missing}},
      {"send_resim_request", {K::Remote, 0, 0, &Network::send_resim_request}},
      {"deny_resim", {K::Remote, 0, 0, &Network::deny_resim}},
      {"multiplayer_resim", {K::Remote, 0, 0, &Network::multiplayer_resim}},
      {"send_opponent_replay_for_resim", {K::Remote, 3, 3, &Network::send_opponent_replay_for_resim}},
      {"finalize_resim", {K::RemoteSync, 0, 0, &Network::finalize_resim}},
      // The room: ready flags, room chat on the direct link and the host's match settings.
      {"receive_ready_state", {K::Remote, 2, 2, &Network::receive_ready_state}},
      {"receive_ready_request", {K::Remote, 0, 0, &Network::receive_ready_request}},
      {"receive_clear_ready", {K::Remote, 0, 0, &Network::receive_clear_ready}},
      {"lan_set_ready", {K::RemoteSync, 2, 2, &Network::lan_set_ready}},
      {"lan_clear_ready", {K::RemoteSync, 0, 0, &Network::lan_clear_ready}},
      {"receive_room_chat", {K::Remote, 2, 3, &Network::receive_room_chat}},
      {"receive_relay_match_settings", {K::Remote, 1, 1, &Network::receive_relay_match_settings}},
      // What the players push to a relay room's spectators.
      {"spectator_replay_update", {K::Remote, 1, 1, &Network::spectator_replay_update}},
      {"spectator_sync_timers", {K::Remote, 1, 1, &Network::spectator_sync_timers}},
      {"spectator_turn_ready", {K::Remote, 1, 1, &Network::spectator_turn_ready}},
      {"spectator_player_forfeit", {K::Remote, 1, 1, &Network::spectator_player_forfeit}},
      {"match_started_for_spectators", {K::Remote, 0, 0, &Network::match_started_for_spectators}},
      {"match_ended_for_spectators", {K::Remote, 0, 0, &Network::match_ended_for_spectators}},
      {"receive_room_chat_history", {K::Remote, 1, 1, &Network::receive_room_chat_history_call}},
      // Replay challenges between the two players.
      {"receive_relay_replay_challenge", {K::Remote, 3, 3, &Network::receive_relay_replay_challenge}},
      {"receive_relay_replay_challenge_accepted",
       {K::Remote, 0, 0, &Network::receive_relay_replay_challenge_accepted}},
      {"receive_relay_replay_challenge_declined",
       {K::Remote, 0, 2, &Network::receive_relay_replay_challenge_declined}},
      {"receive_relay_replay_challenge_cancelled",
       {K::Remote, 0, 0, &Network::receive_relay_replay_challenge_cancelled}},
  };
  return methods;
}

// ---- Session ----

void Network::open_link(std::unique_ptr<Link> link, const std::string& new_player_name) {
  _reset();
  player_name = new_player_name;
  peer_ = std::move(link);
  peer_->handlers.peer_connected = [this](std::int64_t id) { player_connected(id); };
  peer_->handlers.peer_disconnected = [this](std::int64_t id) { player_disconnected(id); };
  peer_->handlers.connected_ok = [this] { _connected_ok(); };
  peer_->handlers.connected_fail = [this] { _connected_fail(); };
  peer_->handlers.server_disconnected = [this] { _server_disconnected(); };
  peer_->handlers.packet = [this](std::int64_t sender, std::span<const std::uint8_t> packet) {
    receive_packet(sender, packet);
  };
  multiplayer_active = true;
  direct_connect = true;
  // The host registers itself now; no guest is there yet to hear it.
  if (peer_->is_server()) rpc_("register_player", {player_name, get_local_id(), version});
}

int Network::host_game_direct(const std::string& name, std::int64_t port) {
  _reset();
  const std::string new_player_name = ProfanityFilter::filter(name);
  player_name = new_player_name;
  std::unique_ptr<DirectLink> link;
  if (port >= 0 && port <= 65535)
    link = DirectLink::host(static_cast<std::uint16_t>(port), direct_timeout_ms);
  if (!link) {
    _connected_fail();
    game_error.emit("Could not host on port " + std::to_string(port) + ". Is another game already using it?");
    return 1;
  }
  open_link(std::move(link), new_player_name);
  return 0;
}

int Network::join_game_direct(const std::string& ip, std::int64_t port, const std::string& name) {
  _reset();
  const std::string new_player_name = ProfanityFilter::filter(name);
  player_name = new_player_name;
  std::unique_ptr<DirectLink> link;
  if (port > 0 && port <= 65535)
    link = DirectLink::join(ip, static_cast<std::uint16_t>(port), direct_timeout_ms);
  if (!link) {
    _connected_fail();
    game_error.emit("Could not connect to " + ip + ":" + std::to_string(port) + ".");
    return 1;
  }
  open_link(std::move(link), new_player_name);
  return 0;
}

void Network::update(std::int64_t elapsed_ms) {
  // A release that arrived in the previous update takes effect now, so that update finished held.
  take_pending_release();
  if (peer_) peer_->poll();
  update_resim_wait(elapsed_ms);
  update_match_data_wait(elapsed_ms);
  if (relay_link()) update_relay(elapsed_ms);

  std::vector<AssignWait> waits = std::move(assign_waits_);
  assign_waits_.clear();
  for (AssignWait& wait : waits) {
    wait.wait_ms -= elapsed_ms;
    while (wait.wait_ms <= 0) {
      ++wait.pauses;
      if (players.size() == 2 || wait.pauses >= ASSIGN_PAUSES) {
        finish_assign(wait.pauses);
        wait.pauses = -1;
        break;
      }
      wait.wait_ms += ASSIGN_PAUSE_MS;
    }
    if (wait.pauses >= 0) assign_waits_.push_back(wait);
  }
}

void Network::end_game() {
  if (multiplayer_active) stop_multiplayer();
}

void Network::stop_multiplayer(bool leave_steam_lobby) {
  console("stopping multiplayer");
  store::SteamLobby* lobby = steam_lobby;
  if (lobby && (lobby->SPECTATING || lobby->REQUESTING_TO_SPECTATE != 0)) lobby->leave_spectate();
  multiplayer_active = false;
  if (peer_) peer_->close();
  _reset();
  if (leave_steam_lobby) {
    if (lobby) lobby->leave_Lobby();
    steam = false;
  } else if (lobby && lobby->LOBBY_ID != 0) {
    // The store session lasts as long as the lobby.
    multiplayer_active = true;
  }
  multiplayer_stopped.emit();
}

void Network::_reset() {
  // The link may be the one whose handler is running: close it, and keep it until the next open.
  if (peer_) peer_->close();
  direct_connect = false;
  multiplayer_host = false;
  assemblers_.clear();
  // A connection's packages are its own: a later peer without mods must not meet the last one's lists.
  char_lists_by_id_.clear();
  player1_chars.clear();
  player2_chars.clear();
  steam_oppChars.clear();
  isSteamGame = false;
  _reset_relay_room();
  _reset_match_state();
}

void Network::_reset_match_state() {
  multiplayer_active = false;
  ids_synced = false;
  network_ids.clear();
  players.clear();
  game = nullptr;
  player_objects = {{1, nullptr}, {2, nullptr}};
  ticks = {{1, {}}, {2, {}}};
  reset_action_inputs();
  can_open_action_buttons = true;
  turn_synced = false;
  action_submitted = false;
  release_pending_ = false;
  assign_waits_.clear();
  rematch_requested = {{1, false}, {2, false}};
  replay_saved = false;
  rematch_menu = false;
  pending_start = false;
  player_name_colors.clear();
  sides_chosen_.clear();
  match_data_wait_ms_ = -1;
  own_pick_ = {};
  locked_in_ = own_ready_ = guest_ready_ = lacks_characters_ = false;
  _reset_resim_state();
  _clear_replay_challenge();
}

// ---- Remote calls ----

std::int64_t Network::get_local_id() const { return peer_ ? peer_->local_id() : 0; }

bool Network::is_host() const { return peer_ && peer_->is_server(); }

bool Network::check_valid_rpc(const std::string& function_name) const {
  if (rpc_blacklist_.contains(function_name)) return false;
  if (rpc_whitelist_.contains(function_name)) return true;
  console("unrecognized method " + function_name +
          " for RPC call. modders please use _whitelist_rpc_method() to fix this.");
  return false;
}

void Network::_whitelist_rpc_method(const std::string& function_name) {
  rpc_blacklist_.erase(function_name);
  rpc_whitelist_.insert(function_name);
}

void Network::_blacklist_rpc_method(const std::string& function_name) {
  rpc_whitelist_.erase(function_name);
  rpc_blacklist_.insert(function_name);
}

bool Network::rpc_(const std::string& function_name, const engine::Array& args) {
  if (!multiplayer_active || !peer_) return false;
  const auto found = catalogue().find(function_name);
  if (found == catalogue().end() || !check_valid_rpc(function_name)) return false;
  const bool sent = send_packet(encode_call(function_name, args), function_name);
  if (found->second.kind == Kind::RemoteSync) {
    // The own run reports the own id as its sender, so it does not count as from the wire.
    const std::int64_t previous = sender_id_;
    sender_id_ = get_local_id();
    run_local(function_name, found->second, args);
    sender_id_ = previous;
  }
  return sent;
}

void Network::run_local(const std::string& name, const Method& method, const engine::Array& args) {
  if (args.size() < method.min_args || args.size() > method.max_args) {
    refuse(name + " with " + std::to_string(args.size()) + " argument(s)");
    return;
  }
  (this->*method.handler)(args);
}

void Network::receive_packet(std::int64_t sender, std::span<const std::uint8_t> packet) {
  engine::Expected<RemoteCall> call = decode_call(packet);
  if (!call) {
    refuse(call.error());
    return;
  }
  const auto found = catalogue().find(call->method);
  if (!check_valid_rpc(call->method) || found == catalogue().end()) {
    refuse("call of " + call->method.substr(0, MAX_METHOD_NAME_BYTES));
    return;
  }
  const std::int64_t previous = sender_id_;
  sender_id_ = sender;
  run_local(call->method, found->second, call->args);
  sender_id_ = previous;
}

void Network::refuse(const std::string& what) const { engine::log_warning(LOG, "refused " + what); }

bool Network::send_packet(const engine::Bytes& packet, const std::string& name) {
  if (!peer_) return false;
  if (packet.size() <= peer_->max_packet_bytes()) {
    peer_->send(packet);
    return true;
  }
  engine::Expected<std::vector<engine::Bytes>> parts = split_message(packet);
  if (!parts) {
    engine::log_warning(LOG, "could not send " + name + ": " + parts.error());
    return false;
  }
  for (const engine::Bytes& part : *parts) peer_->send(part);
  return true;
}

void Network::receive_message_part(const engine::Array& args) {
  if (in_reassembled_) return refuse("a message part inside a message in parts");
  engine::Expected<std::optional<engine::Bytes>> taken = assemblers_[sender_id_].take(args);
  if (!taken) return refuse(taken.error());
  if (!taken->has_value()) return;
  const engine::Bytes whole = std::move(**taken);
  in_reassembled_ = true;
  receive_packet(sender_id_, whole);
  in_reassembled_ = false;
}

bool Network::from_wire() const { return sender_id_ != 0 && sender_id_ != get_local_id(); }

bool Network::sender_is_opponent() const {
  const auto found = network_ids.find(opponent_player_id(player_id));
  const std::int64_t opponent = found == network_ids.end() ? -1 : found->second;
  return sender_id_ != 0 && sender_id_ == opponent;
}

// ---- Players and sides ----

const std::string* Network::registered_name(std::int64_t id) const {
  for (const auto& [player, name] : players)
    if (player == id) return &name;
  return nullptr;
}

void Network::register_player(const engine::Array& args) {
  const engine::Variant& name = args[0];
  const engine::Variant& id = args[1];
  const engine::Variant& their_version = args[2];
  if (!name.is_string() || name.as_string().size() > MAX_PLAYER_NAME_BYTES || !id.is_int()) {
    refuse("register_player with a bad name or id");
    return;
  }
  // A peer registers itself only, and a direct host admits one.
  if (from_wire() && id.as_int() != sender_id_) {
    refuse("register_player of id " + std::to_string(id.as_int()) + " from " + std::to_string(sender_id_));
    return;
  }
  if (!registered_name(id.as_int()) && players.size() >= static_cast<std::size_t>(MAX_PEERS) + 1) {
    refuse("register_player beyond two players");
    return;
  }
  // Names are unique in a direct or LAN session: none may take one another player (the host too)
  // holds. The guest's player is told, whichever of the two registrations came second there. (Relay
  // rooms and store lobbies name their members by the server's and the store's records.)
  if (direct_connect)
    for (const auto& [player, held] : players)
      if (player != id.as_int() && held == name.as_string()) {
        refuse("register_player under the name of player " + std::to_string(player));
        if (!is_host()) game_error.emit(std::string(NAME_TAKEN_TEXT));
        return;
      }
  const bool both_texts = their_version.is_string() && version.is_string();
  const bool both_records = their_version.is_dictionary() && version.is_dictionary();
  if (!both_texts && !both_records && !plain_machine_agrees(their_version)) return;
  if (both_texts && sim::base_version(their_version.as_string()) != sim::base_version(version.as_string())) {
    game_error.emit("Mismatched game versions. You: " + version.as_string() + ", Opponent: " +
                    their_version.as_string() + ". You or your opponent must update to the newest version.");
    return;
  }
  if (both_records && !mods_agree(their_version)) return;
  if (!take_char_lists(id.as_int(), their_version)) {
    refuse("register_player with bad character packages");
    return;
  }
  // The other side plays with the host's custom character setting.
  if (from_wire() && !is_host() && their_version.is_dictionary())
    if (const engine::Variant* enabled = their_version.as_dictionary().find("charloader_enabled"))
      charloader_enabled = !enabled->is_bool() || enabled->as_bool();
  isSteamGame = steam;
  bool replaced = false;
  for (auto& [player, player_name_] : players)
    if (player == id.as_int()) {
      player_name_ = name.as_string();
      replaced = true;
    }
  if (!replaced) players.emplace_back(id.as_int(), name.as_string());
  sync_player_chars();
  console("registering player: " + std::to_string(id.as_int()));
  player_list_changed.emit();
}

bool Network::mods_agree(const engine::Variant& their_record) {
  const engine::Expected<ModPayload> theirs = read_mod_payload(their_record);
  if (!theirs) {
    refuse("register_player: " + theirs.error());
    return false;
  }
  const engine::Expected<ModPayload> mine = read_mod_payload(version);
  if (!mine) {
    engine::log_warning(LOG, "the own mods record: " + mine.error());
    return false;
  }
  // Every package of a mod that changes the match, by its bytes: two versions of one mod do not meet.
  if (!_compare_checksum(*mine, *theirs)) {
    game_error.emit(std::string(MODS_DIFFER_TEXT) + update_diffList(*mine, *theirs));
    return false;
  }
  if (sim::base_version(theirs->version) != sim::base_version(mine->version)) {
    std::string text(MOD_RECORD_VERSIONS_TEXT);
    text.replace(text.find("%s"), 2, mine->version);
    text.replace(text.find("%s"), 2, theirs->version);
    game_error.emit(text);
    return false;
  }
  return true;
}

void Network::unregister_player(std::int64_t id) {
  std::erase_if(players, [id](const auto& entry) { return entry.first == id; });
  sync_player_chars();
  console("unregistering player: " + std::to_string(id));
  player_list_changed.emit();
}

std::vector<std::string> Network::get_player_list() const {
  std::vector<std::string> names;
  for (const auto& [id, name] : players) names.push_back(name);
  return names;
}

std::string Network::pid_to_username(std::int64_t pid) const {
  if (!is_side(pid)) return "";
  const auto side = network_ids.find(pid);
  if (side != network_ids.end())
    if (const std::string* name = registered_name(side->second)) return *name;
  if (!game && pid == player_id) return player_name;
  return "";
}

void Network::assign_players() {
  console("assigning players");
  if (!is_host()) return;
  if (players.size() == 2) {
    finish_assign(0);
    return;
  }
  assign_waits_.push_back({});
}

void Network::finish_assign(std::int64_t /*checks_done*/) {
  if (players.size() != 2) {
    console("assign_players: only " + std::to_string(players.size()) + " player(s) registered");
    game_error.emit("Your opponent disconnected or never finished joining. Please try again.");
    return;
  }
  std::vector<std::int64_t> ids{players[0].first, players[1].first};
  std::shuffle(ids.begin(), ids.end(), shuffle_rng_);
  rpc_("sync_ids", {engine::Dictionary{{1, ids[0]}, {2, ids[1]}}});
}

void Network::sync_ids(const engine::Array& args) {
  // Only the host chooses the sides.
  if (from_wire() && (is_host() || sender_id_ != server_network_id())) {
    refuse("sync_ids from " + std::to_string(sender_id_));
    return;
  }
  const engine::Variant& table = args[0];
  if (!table.is_dictionary() || table.as_dictionary().size() != 2) {
    refuse("sync_ids with a table that is not two sides");
    return;
  }
  std::map<std::int64_t, std::int64_t> sides;
  for (const auto& [key, value] : table.as_dictionary()) {
    if (!key.is_int() || !is_side(key.as_int()) || !value.is_int() || !registered_name(value.as_int())) {
      refuse("sync_ids with a side or id that is not registered");
      return;
    }
    sides[key.as_int()] = value.as_int();
  }
  if (sides.size() != 2 || sides[1] == sides[2]) {
    refuse("sync_ids with one id on both sides");
    return;
  }
  network_ids = sides;
  for (const auto& [side, id] : network_ids)
    if (id == get_self_id()) player_id = side;
  ids_synced = true;
  player_ids_synced.emit();
}

void Network::test_relay(const engine::Array&) { console("relay test"); }

void Network::send_match_data(const engine::Array& args) {
  // The match is the host's to choose, and only while the character select waits for it.
  if (from_wire() && (is_host() || sender_id_ != server_network_id() || !character_select_open)) {
    refuse("send_match_data from " + std::to_string(sender_id_));
    return;
  }
  if (!args[0].is_dictionary()) {
    refuse("send_match_data of " + describe(args[0]));
    return;
  }
  sides_chosen_.clear();
  match_data_wait_ms_ = -1;
  // A match without this side's own pick would not be the one its player chose.
  if (from_wire() && !match_holds_own_pick(args[0].as_dictionary())) {
    refuse("send_match_data without the own pick");
    match_refused.emit(std::string(PICK_MISMATCH_TEXT));
    stop_multiplayer();
    return;
  }
  locked_in_ = true;
  own_ready_ = guest_ready_ = lacks_characters_ = false;
  engine::Dictionary match_data = args[0].as_dictionary().duplicate(true);
  sim::check_record_styles(match_data, LOG);
  match_locked_in.emit(match_data);
}

// ---- Transport events ----

void Network::player_connected(std::int64_t /*id*/) {
  if (direct_connect || relay_link() || store_link())
    rpc_("register_player", {player_name, get_local_id(), version});
}

void Network::_connected_ok() { connection_succeeded.emit(); }

void Network::_connected_fail() {
  if (peer_) peer_->close();
  connection_failed.emit();
}

void Network::take_pending_release() {
  if (!release_pending_) return;
  release_pending_ = false;
  if (game) game->network_simulate_ready = true;
  simulation_released.emit();
}

void Network::_server_disconnected() {
  // The host's last word may be a release that came with its goodbye: it still holds.
  take_pending_release();
  game_error.emit("Server disconnected");
  console("server disconnected");
  if (direct_connect && (character_select_open || game)) {
    return_to_multiplayer = true;
    return_to_multiplayer_direct = true;
  }
  if (relay_link()) {
    // On the relay this is the room's end (its host left) or the server's: the room is gone.
    relay_room_code.clear();
    relay_room_info = {};
    if (character_select_open || game) {
      return_to_multiplayer = true;
      return_to_multiplayer_direct = false;
    }
  }
  multiplayer_active = false;
}

void Network::player_disconnected(std::int64_t id) {
  const std::string* found = registered_name(id);
  if (!found) return;
  const std::string name = *found;
  // The guest's last word may be a release that came with its goodbye: it still holds.
  take_pending_release();
  if ((direct_connect || relay_link() || store_link()) && is_host() && (!game || game->game_finished) &&
      !character_select_open) {
    unregister_player(id);
    if (relay_link()) {
      relay_name_colors.erase(name);
      peer_ready = false;
      opponent_left.emit(name, "left");
    }
    return;
  }
  player_disconnected_signal.emit();
  if (is_host())
    game_error.emit("Player " + name + " disconnected");
  else
    unregister_player(id);
  // The store session lasts as long as the lobby; the next match opens a new link.
  if (!store_link()) end_game();
}

// ---- Turns ----

void Network::end_turn_simulation(const engine::Array& args) {
  const engine::Variant& tick = args[0];
  const std::int64_t pid = wire_player_id(args[1]);
  if (!tick.is_int() || !is_side(pid)) {
    refuse("end_turn_simulation with " + describe(tick) + ", " + describe(args[1]));
    return;
  }
  if (from_wire() && (pid == player_id || !sender_is_opponent())) {
    refuse("end_turn_simulation for side " + std::to_string(pid) + " from " + std::to_string(sender_id_));
    return;
  }
  ticks[pid] = tick;
  if (ticks[1] == ticks[2]) {
    turn_synced = true;
    can_open_action_buttons = true;
    player_turns_synced.emit();
    force_open_action_buttons.emit();
    _try_send_reveal();
  }
}

void Network::submit_action(const std::string& action, const engine::Variant& data,
                            const engine::Variant& extra) {
  if (!multiplayer_active) return;
  if (commit_sent) {
    console("submit_action: already locked in this turn: " + action);
    return;
  }
  const std::string nonce = nonce_source(COMMIT_NONCE_BYTES);
  if (!is_lower_hex(nonce, COMMIT_NONCE_HEX_LENGTH)) {
    engine::log_error(LOG, "lock in not sent");
    game_error.emit("Could not lock in: rng failed");
    return;
  }
  action_inputs[player_id] = {action, data, extra, true};
  // Later changes to the caller's dictionaries must not change what was committed.
  commit_payload = {action, data.duplicate(true), extra.duplicate(true), true};
  commit_nonce = nonce;
  commit_hashes[player_id] =
      compute_commit_hash(player_id, nonce, commit_payload.action, commit_payload.data, commit_payload.extra);
  commit_sent = true;
  console("submitting action: " + action);
  _announce_turn_ready(player_id);
  rpc_("multiplayer_commit_hash", {player_id, commit_hashes[player_id]});
  _try_send_reveal();
}

void Network::multiplayer_commit_hash(const engine::Array& args) {
  const std::int64_t id = wire_player_id(args[0]);
  const engine::Variant& hash_val = args[1];
  if (id != opponent_player_id(player_id)) {
    refuse("commitment for side " + std::to_string(id));
    return;
  }
  if (!sender_is_opponent()) {
    refuse("commitment from " + std::to_string(sender_id_));
    return;
  }
  // Our own digests are lowercase hex; anything else could never be matched by a reveal.
  if (!hash_val.is_string() || !is_lower_hex(hash_val.as_string(), COMMIT_HASH_HEX_LENGTH)) {
    refuse("commitment " + describe(hash_val));
    return;
  }
  std::string& stored = commit_hashes[id];
  if (!stored.empty()) {
    if (stored != hash_val.as_string()) refuse("second, different commitment of side " + std::to_string(id));
    _try_send_reveal();
    return;
  }
  stored = hash_val.as_string();
  _announce_turn_ready(id);
  _try_send_reveal();
}

void Network::_announce_turn_ready(std::int64_t id) {
  turns_ready[id] = true;
  console("turn ready for player " + std::to_string(id));
  player_turn_ready.emit(id);
  if (!relay_spectating) _push_to_relay_spectators("spectator_turn_ready", id);
}

void Network::_try_send_reveal() {
  if (!commit_sent || reveal_sent) return;
  if (commit_hashes[1].empty() || commit_hashes[2].empty()) return;
  if (ticks[1] != ticks[2]) {
    console("ticks differ: " + describe(ticks[1]) + " and " + describe(ticks[2]));
    return;
  }
  reveal_sent = true;
  action_submitted = true;
  console("sending action");
  send_current_action_reveal();
  turn_ready.emit();
  turn_synced = false;
  can_open_action_buttons = false;
}

void Network::send_current_action_reveal() {
  if (!reveal_sent || !commit_payload.set || commit_nonce.empty()) return;
  rpc_("send_action_reveal",
       {player_id, commit_nonce, commit_payload.action, commit_payload.data, commit_payload.extra});
}

void Network::send_action_reveal(const engine::Array& args) {
  const std::int64_t opponent = opponent_player_id(player_id);
  if (wire_player_id(args[0]) != opponent) {
    refuse("reveal for side " + describe(args[0]));
    return;
  }
  if (!sender_is_opponent()) {
    refuse("reveal from " + std::to_string(sender_id_));
    return;
  }
  if (action_inputs[opponent].set) return;
  if (!commit_sent || commit_hashes[1].empty() || commit_hashes[2].empty()) {
    refuse("reveal before both commitments");
    return;
  }
  const engine::Variant& nonce = args[1];
  if (!nonce.is_string() || !is_lower_hex(nonce.as_string(), COMMIT_NONCE_HEX_LENGTH)) {
    refuse("reveal with nonce " + describe(nonce));
    return;
  }
  const engine::Variant& action = args[2];
  const engine::Variant& data = args[3];
  const engine::Variant& extra = args[4];
  if (compute_commit_hash(opponent, nonce.as_string(), action, data, extra) != commit_hashes[opponent]) {
    refuse("reveal that does not match the commitment of side " + std::to_string(opponent));
    game_error.emit("you're playing casualty bro");
    return;
  }
  sim::Fighter* fighter = player_objects[opponent];
  if (!fighter) {
    refuse("reveal: no fighter for side " + std::to_string(opponent));
    return;
  }
  // A committed action can still be one the peer may not play; take it and both matches would part.
  std::string why;
  if (!action.is_string()) {
    why = "the action is not a text";
  } else if (action.as_string() == sim::ACTION_UNDO || action.as_string() == sim::ACTION_CONTINUE_AUTO) {
    why = "\"" + action.as_string() + "\" is not the peer's to ask";
  } else {
    const sim::ActionCheck check =
        sim::check_action(*fighter, action.as_string(), data, extra, sim::ActionSource::Peer);
    if (!check) why = check.reason;
  }
  if (!why.empty()) {
    refuse("revealed action " + describe(action) + ": " + why);
    game_error.emit("The opponent sent an action that cannot be played. The match has stopped.");
    end_game();
    return;
  }
  console("received action: " + action.as_string());
  // The fighter keeps its own copies: the wire's values are not shared with anything.
  action_inputs[opponent] = {action, data.duplicate(true), extra.duplicate(true), true};
  fighter->on_action_selected(action.as_string(), data.duplicate(true), extra.duplicate(true),
                              sim::ActionSource::Peer);
  opponent_action_received.emit(opponent, action, data, extra);
  rpc_("opponent_received_action");
}

void Network::opponent_received_action(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("opponent_received_action from " + std::to_string(sender_id_));
  console("opponent received my action");
}

void Network::reset_action_inputs() {
  action_inputs = {{1, {}}, {2, {}}};
  turns_ready = {{1, false}, {2, false}};
  _reset_commit_state();
}

void Network::_reset_commit_state() {
  commit_hashes = {{1, ""}, {2, ""}};
  commit_nonce.clear();
  commit_payload = {};
  commit_sent = false;
  reveal_sent = false;
}

void Network::sync_tick() {
  console("notifying opponent");
  rpc_("opponent_tick");
}

void Network::opponent_tick(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("opponent_tick from " + std::to_string(sender_id_));
  console("opponent ready");
  release_pending_ = true;
}

void Network::sync_timer(std::int64_t id, const engine::Variant& time) {
  rpc_("receive_player_timer", {id, time});
}

void Network::receive_player_timer(const engine::Array& args) {
  const std::int64_t id = wire_player_id(args[0]);
  const engine::Variant& timer = args[1];
  if (!is_side(id) || !(timer.is_int() || (timer.is_real() && std::isfinite(timer.as_real())))) {
    refuse("receive_player_timer with " + describe(args[0]) + ", " + describe(timer));
    return;
  }
  if (from_wire() && (id == player_id || !sender_is_opponent())) {
    refuse("clock of side " + std::to_string(id) + " from " + std::to_string(sender_id_));
    return;
  }
  sync_timer_request.emit(id, timer);
  engine::Dictionary clock;
  clock.set("id", id);
  clock.set("time", timer);
  _push_to_relay_spectators("spectator_sync_timers", engine::Array{engine::Variant(clock)});
}

void Network::check_players_ready_call(const engine::Array&) {
  if (from_wire() && !sender_is_opponent())
    return refuse("check_players_ready from " + std::to_string(sender_id_));
  check_players_ready.emit();
}

void Network::check_opponent_sent_action(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("check_opponent_sent_action from " + std::to_string(sender_id_));
  console("i've been asked politely if we softlocked");
  if (commit_sent) rpc_("multiplayer_commit_hash", {player_id, commit_hashes[player_id]});
  if (reveal_sent) send_current_action_reveal();
  if (!commit_sent && !reveal_sent) console("the answer is no");
}

void Network::no_effect(const engine::Array&) {
  if (from_wire() && !sender_is_opponent()) refuse("call from " + std::to_string(sender_id_));
}

void Network::client_actionable_call(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("client_actionable from " + std::to_string(sender_id_));
  client_actionable.emit();
}

void Network::client_turn_synced(const engine::Array&) {
  if (from_wire() && !sender_is_opponent())
    return refuse("client_turn_synced from " + std::to_string(sender_id_));
  both_players_actionable.emit();
}

void Network::client_turn_end_call(const engine::Array&) {
  if (!sender_is_opponent()) return refuse("client_turn_end from " + std::to_string(sender_id_));
  client_turn_end.emit();
}

void Network::client_turn_end_synced(const engine::Array&) {
  if (from_wire() && !sender_is_opponent())
    return refuse("client_turn_end_synced from " + std::to_string(sender_id_));
  both_players_turn_end.emit();
}

}  // namespace net
