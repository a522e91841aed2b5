// The session on a link: opening and ending it, the catalogue of remote calls and the checks every
// call passes, and the link's events. The other parts of Network are in the Network*.cpp files beside
// this one (Network.h says which holds what).

#include "net/Network.h"

#include <chrono>

#include "engine/Log.h"
#include "net/Message.h"
#include "net/NetworkLog.h"
#include "net/ProfanityFilter.h"
#include "net/direct/DirectLink.h"
#include "net/relay/SpectatorFeed.h"
#include "sim/match/Game.h"
#include "sim/replay/Version.h"
#include "store/lobby/SteamLobby.h"

namespace net {

using namespace network_log;

namespace {

// The time between two looks at whether both players have registered. With ASSIGN_PAUSES, it
// bounds the wait in update(): at the 30th look finish_assign() runs even if fewer than two
// players are there.
constexpr std::int64_t ASSIGN_PAUSE_MS = 100;
constexpr std::int64_t ASSIGN_PAUSES = 30;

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
  // The blacklist has to be filled before this loop: _whitelist_rpc_method() takes a name off the
  // blacklist, so a name that is on both lists must be skipped here to stay refused.
  for (const auto& [name, method] : catalogue())
    if (!rpc_blacklist_.contains(name)) _whitelist_rpc_method(name);
}

Network::~Network() = default;

// The remote functions. player_disconnected is a transport event on every link and is not here:
// a peer must not be able to report its opponent gone.
const std::map<std::string, Network::Method>& Network::catalogue() {
  using K = Kind;
  // Built once, on the first call. Each row holds the kind, the least and the greatest number of
  // arguments, and the handler. A Remote call runs only at the peer; a RemoteSync call also runs
  // on the machine that makes it. rpc_() and receive_packet() both look names up here, so a name
  // without a row can be neither sent nor received. Argument types are not described, so a handler
  // has to check them itself.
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
  // Closes the former link and clears its state, so everything set below must come after it. The
  // former link object itself lives until peer_ is assigned, which is why this function must not
  // be called from one of that link's own handlers.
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
  // _reset() has cleared this flag, and rpc_() does nothing while it is false, so it is set before
  // the host registers. That registration works without a guest because register_player is
  // RemoteSync and also runs locally.
  multiplayer_active = true;
  direct_connect = true;
  // The host registers itself now; no guest is there yet to hear it.
  if (peer_->is_server()) rpc_("register_player", {player_name, get_local_id(), version});
}

// Returns 0 once the link is open and 1 on failure, after connection_failed and game_error have
// been emitted. Any former session is closed first, even if hosting then fails.
int Network::host_game_direct(const std::string& name, std::int64_t port) {
  _reset();
  const std::string new_player_name = ProfanityFilter::filter(name);
  player_name = new_player_name;
  std::unique_ptr<DirectLink> link;
  // The range is checked before the cast, which would otherwise wrap: 70000 would become port
  // 4464. Port 0 is let through here, while join_game_direct() refuses it.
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

// Returns 0 when a link object was made, which does not yet mean that the host answered: the link
// reports that later from poll(), through _connected_ok() or _connected_fail().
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
  // Runs the handlers for what has arrived. It comes before the waits below, so a registration
  // received in this update already counts when they look at players.
  if (peer_) peer_->poll();
  update_resim_wait(elapsed_ms);
  update_match_data_wait(elapsed_ms);
  if (relay_link()) update_relay(elapsed_ms);

  // The list is moved out because the loop puts the waits that are still open back into
  // assign_waits_, and finish_assign() runs in the middle of it.
  std::vector<AssignWait> waits = std::move(assign_waits_);
  assign_waits_.clear();
  for (AssignWait& wait : waits) {
    wait.wait_ms -= elapsed_ms;
    // A long update can cover several pauses. With 100 ms left and 250 ms elapsed, wait_ms falls
    // to -150, two pauses are counted, and 50 ms remain until the next look.
    while (wait.wait_ms <= 0) {
      ++wait.pauses;
      if (players.size() == 2 || wait.pauses >= ASSIGN_PAUSES) {
        finish_assign(wait.pauses);
        // Marks the wait as finished, so that it is not put back into the list below.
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

// Ends the session but can keep the store lobby. With leave_steam_lobby false and a lobby still
// held, multiplayer_active is set again after _reset() has cleared it, although the link is
// closed.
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
  // Emitted last, so listeners find the state already reset and may open a new session.
  multiplayer_stopped.emit();
}

// Clears what belongs to the connection, then what belongs to the match. peer_ stays set
// afterwards, so a non-null peer_ does not mean that the link is open.
void Network::_reset() {
  // The link may be the one whose handler is running: close it, and keep it until the next open.
  if (peer_) peer_->close();
  direct_connect = false;
  multiplayer_host = false;
  // Drops half-received messages, so that a later peer with the same id does not continue the
  // parts of the last one.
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

// Also clears multiplayer_active, so a caller that goes on with a session has to set it again
// afterwards, as open_link() does.
void Network::_reset_match_state() {
  multiplayer_active = false;
  ids_synced = false;
  network_ids.clear();
  players.clear();
  game = nullptr;
  // These maps are refilled instead of emptied, so the entries for players 1 and 2 exist at any
  // time after a reset.
  player_objects = {{1, nullptr}, {2, nullptr}};
  ticks = {{1, {}}, {2, {}}};
  reset_action_inputs();
  can_open_action_buttons = true;
  turn_synced = false;
  action_submitted = false;
  // A release left over from the last match would otherwise set the next game free at the
  // following update.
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

// False without a link. Like get_local_id(), it still answers from the closed link that _reset()
// keeps.
bool Network::is_host() const { return peer_ && peer_->is_server(); }

// Applies to calls in both directions, from rpc_() and from receive_packet(). The blacklist wins
// and refuses without a log line of its own; a name on neither list is refused and logged.
bool Network::check_valid_rpc(const std::string& function_name) const {
  if (rpc_blacklist_.contains(function_name)) return false;
  if (rpc_whitelist_.contains(function_name)) return true;
  console("unrecognized method " + function_name +
          " for RPC call. modders please use _whitelist_rpc_method() to fix this.");
  return false;
}

// Takes the name off the other list, as _blacklist_rpc_method() does in reverse, so a name is on
// one list at most. Being listed is not enough for a call to run: it also needs a row in
// catalogue().
void Network::_whitelist_rpc_method(const std::string& function_name) {
  rpc_blacklist_.erase(function_name);
  rpc_whitelist_.insert(function_name);
}

void Network::_blacklist_rpc_method(const std::string& function_name) {
  rpc_whitelist_.erase(function_name);
  rpc_blacklist_.insert(function_name);
}

// Calls a function at the peer and, if its kind is RemoteSync, here as well. The result tells only
// whether the call was handed to the link, not whether it arrived. The local run takes place even
// when sending failed, so false does not mean that nothing happened. The packet goes out before
// the local run, so calls made by the handler follow this one on the wire.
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
    // Restored because rpc_() can be called from inside the handler of a received call, whose
    // remaining checks must still see the peer as the sender.
    sender_id_ = previous;
  }
  return sent;
}

// Checks the number of arguments for local and received calls alike, so a handler may index up to
// its min_args. sync_character_selection, for example, takes 2 or 3, and a call with 4 is refused
// before its handler runs.
void Network::run_local(const std::string& name, const Method& method, const engine::Array& args) {
  if (args.size() < method.min_args || args.size() > method.max_args) {
    refuse(name + " with " + std::to_string(args.size()) + " argument(s)");
    return;
  }
  (this->*method.handler)(args);
}

// A received call passes three checks before its handler runs: decode_call() bounds its size and
// shape, the lists and the catalogue its name, and run_local() its argument count. Whether this
// sender may make the call at this moment is left to the handler, which can ask from_wire() and
// sender_is_opponent().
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
  // Saved and restored because this function can run inside itself: receive_message_part() passes
  // a reassembled call back in while the call for its last part is still running.
  const std::int64_t previous = sender_id_;
  sender_id_ = sender;
  run_local(call->method, found->second, call->args);
  sender_id_ = previous;
}

// Only logs. The connection stays open, and the peer is not told.
void Network::refuse(const std::string& what) const { engine::log_warning(LOG, "refused " + what); }

// Sends the call whole if the link takes a packet of that size, otherwise in parts. All parts are
// built before the first is sent, so a call that cannot be split leaves nothing half sent.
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
  // The parts go out in one run because the assembler at the other end accepts them only in index
  // order, and a new first part would drop the message under way.
  for (const engine::Bytes& part : *parts) peer_->send(part);
  return true;
}

// Collects parts separately for each sender and, with the last one, handles the inner call as if
// it had come in one packet, with the same sender and the same checks.
void Network::receive_message_part(const engine::Array& args) {
  // A reassembled call may not be a part itself; otherwise messages could be nested in one another
  // and each level would call receive_packet() again.
  if (in_reassembled_) return refuse("a message part inside a message in parts");
  engine::Expected<std::optional<engine::Bytes>> taken = assemblers_[sender_id_].take(args);
  if (!taken) return refuse(taken.error());
  if (!taken->has_value()) return;
  // Moved into a local because receive_packet() reads it through a span, and the handler it runs
  // may reset the session and with it assemblers_.
  const engine::Bytes whole = std::move(**taken);
  in_reassembled_ = true;
  receive_packet(sender_id_, whole);
  in_reassembled_ = false;
}

// False for the local run of a RemoteSync call, where rpc_() sets the sender to the own id, and
// for a sender of 0.
bool Network::from_wire() const { return sender_id_ != 0 && sender_id_ != get_local_id(); }

// Compares with the id registered for the other side in network_ids; until that entry exists, -1
// stands in for it. The local run of a RemoteSync call does not count as the opponent's.
bool Network::sender_is_opponent() const {
  const auto found = network_ids.find(opponent_player_id(player_id));
  const std::int64_t opponent = found == network_ids.end() ? -1 : found->second;
  return sender_id_ != 0 && sender_id_ == opponent;
}

void Network::test_relay(const engine::Array&) { console("relay test"); }

// ---- Transport events ----

void Network::player_connected(std::int64_t /*id*/) {
  // Both sides announce themselves when they hear of each other. As register_player is RemoteSync,
  // it also runs here, so on a host its own registration from open_link() is repeated.
  if (direct_connect || relay_link() || store_link())
    rpc_("register_player", {player_name, get_local_id(), version});
}

void Network::_connected_ok() { connection_succeeded.emit(); }

// Also called when no link could be made, hence the check of peer_. It leaves the session state as
// it is.
void Network::_connected_fail() {
  if (peer_) peer_->close();
  connection_failed.emit();
}

void Network::take_pending_release() {
  if (!release_pending_) return;
  // Cleared before the signal, so a listener that gets back here does not release twice, and a
  // release that arrives meanwhile is kept for the next update. The signal is emitted even when
  // there is no game.
  release_pending_ = false;
  if (game) game->network_simulate_ready = true;
  simulation_released.emit();
}

void Network::_server_disconnected() {
  // The host's last word may be a release that came with its goodbye: it still holds.
  take_pending_release();
  game_error.emit("Server disconnected");
  console("server disconnected");
  // The return flags are set only if a character select or a game was open. The second one tells a
  // direct connection from a relay room.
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
  // From here on rpc_() sends nothing. The rest of the match state is kept, since _reset() is not
  // called.
  multiplayer_active = false;
}

// Handles the loss of a registered peer in two ways. A host that is not in character select and
// has no unfinished game removes the guest and keeps the session open. In other cases the loss is
// reported, and the session ends unless it runs on a store link. An id that has not registered is
// ignored.
void Network::player_disconnected(std::int64_t id) {
  const std::string* found = registered_name(id);
  if (!found) return;
  // Copied because found points to the registered name, which unregister_player() may remove while
  // the name is still needed below.
  const std::string name = *found;
  // The guest's last word may be a release that came with its goodbye: it still holds.
  take_pending_release();
  if ((direct_connect || relay_link() || store_link()) && is_host() && (!game || game->game_finished) &&
      !character_select_open) {
    unregister_player(id);
    if (relay_link()) {
      relay_name_colors.erase(name);
      // The ready flag belonged to the guest that left; the next one must not inherit it.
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

}  // namespace net
