// Watching a relay room's match, and the players' side that serves its spectators: the whole match
// once, then only the frames that are new. Everything a spectator takes comes from a player through
// the relay and is type-checked before it is kept.

#include "engine/Log.h"
#include "net/Message.h"
#include "net/Network.h"
#include "net/ProfanityFilter.h"
#include "net/relay/ChallengePayload.h"
#include "net/relay/RelayLink.h"
#include "net/relay/SpectatorFeed.h"
#include "sim/match/Game.h"
#include "sim/style/SelectedStyles.h"

namespace net {

namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

int Network::request_spectate(std::unique_ptr<RelaySocket> socket, const std::string& new_player_name,
                              const std::string& room_code) {
  _reset();
  if (!socket) {
    game_error.emit("Connection failed.");
    connection_failed.emit();
    return 1;
  }
  const std::string name = ProfanityFilter::filter(new_player_name).substr(0, MAX_PLAYER_NAME_BYTES);
  const std::string color = is_name_color(local_name_color()) ? local_name_color() : "";
  open_relay(RelayLink::spectate(std::move(socket), name, room_code, color), name);
  // A spectator plays no part: nothing of the match goes out from it.
  multiplayer_active = false;
  relay_spectate_pending = true;
  relay_room_code = upper(room_code);
  return 0;
}

void Network::end_spectate() {
  if (!relay_spectating && !relay_spectate_pending) return;
  _stop_relay_spectating();
  if (relay_connected()) relay_link()->call_server("end_spectate");
}

void Network::_stop_relay_spectating() {
  relay_spectating = false;
  relay_spectate_pending = false;
  relay_spectators.clear();
  if (spectator_feed_) spectator_feed_->reset();
}

// ---- The spectator's side ----

void Network::spectate_accept(const engine::Array& args) {
  if (!relay_spectate_pending || relay_spectating || args.empty() || !args[0].is_dictionary()) return;
  const engine::Dictionary& data = args[0].as_dictionary();
  const engine::Variant match_data = data.get("match_data", {});
  engine::Variant replay = data.get("replay", {});
  // The replay comes packed; a long match's frames would not fit one message of the relay otherwise.
  if (replay.is_bytes()) {
    engine::Expected<engine::Dictionary> unpacked = unpack_challenge(replay, MAX_RECORD_PACKET_BYTES);
    if (!unpacked) return refuse("the watched match's replay: " + unpacked.error());
    replay = *unpacked;
  }
  if (!match_data.is_dictionary() || !replay.is_dictionary()) return;
  // A match with characters this installation lacks cannot be built here: the server is told.
  if (const std::vector<std::string> missing = missing_characters(match_data.as_dictionary());
      !missing.empty()) {
    relay_spectate_pending = false;
    relay_spectating = false;
    if (relay_connected()) relay_link()->call_server("end_spectate");
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    spectator_error.emit(std::string(SPECTATE_MISSING_MODS_TEXT) + names);
    return;
  }
  relay_spectating = true;
  relay_spectate_pending = false;
  if (!match_live) {
    match_live = true;
    match_live_changed.emit(true);
  }
  multiplayer_active = false;
  // Only what has the frames' shape is taken from the players' record.
  relay_spectator_frames = {};
  merge_spectator_update(relay_spectator_frames, replay.as_dictionary());
  engine::Dictionary record = match_data.as_dictionary().duplicate(true);
  sim::check_record_styles(record, "Network");
  record.set("replay", relay_spectator_frames);
  received_spectator_match_data.emit(record);
}

void Network::spectator_replay_update(const engine::Array& args) {
  if (!relay_spectating || !args[0].is_dictionary()) return;
  merge_spectator_update(relay_spectator_frames, args[0].as_dictionary());
  spectator_frames_changed.emit();
}

void Network::spectator_sync_timers(const engine::Array& args) {
  if (!relay_spectating || !args[0].is_dictionary()) return;
  const engine::Dictionary& data = args[0].as_dictionary();
  const engine::Variant id = data.get("id", {});
  if (!id.is_int() || (id.as_int() != 1 && id.as_int() != 2)) return;
  sync_timer_request.emit(id.as_int(), data.get("time", {}));
}

void Network::spectator_turn_ready(const engine::Array& args) {
  if (!relay_spectating || !args[0].is_int() || (args[0].as_int() != 1 && args[0].as_int() != 2)) return;
  player_turn_ready.emit(args[0].as_int());
}

void Network::spectator_player_forfeit(const engine::Array& args) {
  if (!relay_spectating || !args[0].is_int() || (args[0].as_int() != 1 && args[0].as_int() != 2)) return;
  spectator_forfeit.emit(args[0].as_int());
}

void Network::match_started_for_spectators(const engine::Array&) {
  if (direct_connect || !relay_link() || relay_spectating || !relay_link()->is_spectator()) return;
  match_live = true;
  match_live_changed.emit(true);
}

void Network::match_ended_for_spectators(const engine::Array&) {
  if (direct_connect || !relay_link() || !relay_link()->is_spectator()) return;
  match_live = false;
  match_live_changed.emit(false);
}

void Network::receive_room_chat_history_call(const engine::Array& args) {
  // Players push the history to spectators; between players it comes from the server only.
  if (!relay_link() || !relay_link()->is_spectator()) return;
  receive_room_chat_history(args);
}

void Network::spectate_ended(const engine::Array& args) {
  if (args.empty() || !args[0].is_int()) return;
  const std::int64_t id = args[0].as_int();
  relay_spectators.erase(id);
  if (id != 0) return;
  const std::string reason = args.size() > 1 && args[1].is_string() ? args[1].as_string() : "";
  const std::string host = args.size() > 2 && args[2].is_string() ? args[2].as_string() : "";
  if (relay_spectating) {
    _stop_relay_spectating();
    relay_room_code.clear();
    relay_room_info = {};
    return_to_multiplayer = true;
    return_to_multiplayer_direct = false;
    game = nullptr;
    room_closed.emit(reason, host);
  } else if (relay_spectate_pending) {
    relay_spectate_pending = false;
    relay_room_code.clear();
    spectate_declined.emit("");
  } else if (!relay_room_code.empty()) {
    relay_room_code.clear();
    relay_room_info = {};
    room_closed.emit(reason, host);
  }
}

// ---- The players' side ----

void Network::spectate_request(const engine::Array& args) {
  if (args.empty() || !args[0].is_int() || args[0].as_int() <= HOST_ID) return;
  relay_spectators[args[0].as_int()] = false;
  if (!relay_connected()) return;
  engine::Array history;
  for (const engine::Variant& line : relay_room_chat_history) {
    const engine::Dictionary& entry = line.as_dictionary();
    history.push_back(engine::Array{entry.get("name", ""), entry.get("color", ""), entry.get("message", "")});
  }
  relay_link()->call_server("relay_to_spectators", {"receive_room_chat_history", engine::Array{engine::Variant(history)}});
  if (game && !game->game_finished) serve_spectators();
}

void Network::serve_spectators() {
  if (!game || !relay_connected()) return;
  bool watched = false;
  for (const auto& [id, served] : relay_spectators) watched = watched || served;
  bool serving = false;
  for (auto& [id, served] : relay_spectators) {
    if (served) continue;
    serving = true;
    served = true;
    engine::Dictionary data;
    data.set("spectate_accept", get_self_id());
    data.set("match_data", game->match_data);
    data.set("replay", pack_challenge(game->replay_frames));
    // The server closes the connection of a client whose message is past its cap: such a spectator
    // is not served, and the log says so.
    const engine::Array args{id, data};
    if (const std::size_t size = encode_call("spectator_accept", args).size();
        size > MAX_CHALLENGE_PACKET_BYTES) {
      engine::log_warning("Network", "could not serve spectator " + std::to_string(id) + ": its match is " +
                                         std::to_string(size) + " bytes packed, more than one relay message");
      continue;
    }
    relay_link()->call_server("spectator_accept", args);
  }
  // The acceptance holds every frame so far: the feed goes on from there. Spectators who were already
  // watching get what is new first, so nothing between their last update and now is skipped.
  if (!serving) return;
  if (!spectator_feed_) spectator_feed_ = std::make_unique<SpectatorFeed>();
  const engine::Dictionary update = spectator_feed_->take_update(game->replay_frames);
  if (watched && !update.empty())
    _push_to_relay_spectators("spectator_replay_update", engine::Array{engine::Variant(update)});
}

void Network::notify_match_live() {
  if (direct_connect || !relay_connected() || relay_spectating || match_live) return;
  match_live = true;
  match_live_changed.emit(true);
  relay_link()->call_server("relay_to_spectators", {"match_started_for_spectators", engine::Array{}});
  serve_spectators();
}

void Network::_push_to_relay_spectators(const std::string& function_name, const engine::Variant& arg) {
  if (relay_spectators.empty() || !relay_connected()) return;
  const engine::Array args{function_name, arg};
  // The server closes the connection of a client whose message is past its cap.
  if (const std::size_t size = encode_call("relay_to_spectators", args).size();
      size > MAX_CHALLENGE_PACKET_BYTES) {
    engine::log_warning("Network", "could not send " + function_name + " to the spectators: " +
                                       std::to_string(size) + " bytes, more than one relay message");
    return;
  }
  relay_link()->call_server("relay_to_spectators", args);
}

void Network::push_spectator_updates() {
  if (relay_spectators.empty() || !game || !relay_connected()) return;
  serve_spectators();
  if (!spectator_feed_) spectator_feed_ = std::make_unique<SpectatorFeed>();
  const engine::Dictionary update = spectator_feed_->take_update(game->replay_frames);
  if (!update.empty())
    _push_to_relay_spectators("spectator_replay_update", engine::Array{engine::Variant(update)});
}

}  // namespace net
