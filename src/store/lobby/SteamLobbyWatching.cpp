// Watching another member's match: the request, the fighter's answer, the updates a fighter sends its
// spectators, and the ways a watch ends.
//
// A spectator is made only by a request the fighter accepted; what a member writes into its own member
// data never adds it, and a blocked member is refused. An unanswered request is sent again and given
// up with a message. Leaving spectating touches nothing while one neither watches nor asks, so a
// fighter's status and opponent survive it.

#include <algorithm>

#include "engine/Log.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace store {

using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG = "SteamLobby";

void log(const std::string& message) { engine::log_info(LOG, message); }

}  // namespace

const std::vector<std::string_view>& SteamLobby::spectate_keys() {
  static const std::vector<std::string_view> keys = {
      "spectate_accept",      "spectator_replay_update", "request_spectate",
      "spectate_ended",       "spectate_declined",       "spectator_sync_timers",
      "spectator_turn_ready", "spectator_tick_update",   "spectator_player_forfeit"};
  return keys;
}

// ---- Spectator side ----

void SteamLobby::request_spectate(std::int64_t steam_id) {
  if (LOBBY_ID == 0 || steam_id == 0 || steam_id == own_id() || !is_lobby_member(steam_id)) return;
  // A player in a challenge or match of its own watches nothing.
  if (OPPONENT_ID != 0 || CHALLENGER_STEAM_ID != 0) return;
  if (REQUESTING_TO_SPECTATE != steam_id) {
    if (REQUESTING_TO_SPECTATE != 0)
      send_packet(REQUESTING_TO_SPECTATE, Dictionary{{"spectate_ended", own_id()}});
    // A new fighter: the wait starts again. Repeats for the same fighter keep the running wait.
    spectate_wait_ms_ = 0;
  }
  REQUESTING_TO_SPECTATE = steam_id;
  spectate_resend_ms_ = 0;
  send_packet(steam_id, Dictionary{{"request_spectate", own_id()}});
}

void SteamLobby::cancel_spectate_request() {
  if (REQUESTING_TO_SPECTATE != 0)
    send_packet(REQUESTING_TO_SPECTATE, Dictionary{{"spectate_ended", own_id()}});
  REQUESTING_TO_SPECTATE = 0;
  spectate_wait_ms_ = -1;
}

void SteamLobby::end_spectate() {
  if (!SPECTATING || SPECTATING_ID == 0) return;
  send_packet(SPECTATING_ID, Dictionary{{"spectate_ended", own_id()}});
  _stop_spectating();
}

void SteamLobby::leave_spectate() {
  if (!SPECTATING && REQUESTING_TO_SPECTATE == 0) return;
  if (REQUESTING_TO_SPECTATE != 0) {
    send_packet(REQUESTING_TO_SPECTATE, Dictionary{{"spectate_ended", own_id()}});
    REQUESTING_TO_SPECTATE = 0;
  }
  spectate_wait_ms_ = -1;
  if (SPECTATING && SPECTATING_ID != 0) send_packet(SPECTATING_ID, Dictionary{{"spectate_ended", own_id()}});
  _stop_spectating();
  hooks_.reset_replay_frames();
}

void SteamLobby::_stop_spectating() {
  write_member_data("spectating_id", "");
  write_member_data("status", _idle_status());
  SPECTATING = false;
  SPECTATING_ID = 0;
  SPECTATORS.clear();
  _clear_match_session();
}

// ---- Fighter side ----

void SteamLobby::update_spectators(const Dictionary& replay) {
  for (std::int64_t id : SPECTATORS) send_packet(id, Dictionary{{"spectator_replay_update", replay}});
}

void SteamLobby::spectator_sync_timers(std::int64_t id, double time) {
  for (std::int64_t s : SPECTATORS)
    send_packet(s, Dictionary{{"spectator_sync_timers", Dictionary{{"id", id}, {"time", time}}}});
}

void SteamLobby::spectator_turn_ready(std::int64_t id) {
  for (std::int64_t s : SPECTATORS) send_packet(s, Dictionary{{"spectator_turn_ready", id}});
}

void SteamLobby::spectate_forfeit(std::int64_t player_id) {
  for (std::int64_t s : SPECTATORS) send_packet(s, Dictionary{{"spectator_player_forfeit", player_id}});
}

void SteamLobby::drop_unconfirmed_spectators() {
  for (auto it = unconfirmed_spectators_.begin(); it != unconfirmed_spectators_.end();) {
    const std::int64_t id = it->first;
    const bool listed = std::find(SPECTATORS.begin(), SPECTATORS.end(), id) != SPECTATORS.end();
    const bool watching =
        checked_member_status(steam_.getLobbyMemberData(LOBBY_ID, id, "status")) == STATUS_SPECTATING &&
        checked_member_id(steam_.getLobbyMemberData(LOBBY_ID, id, "spectating_id")) == own_id();
    if (!listed || watching) {
      it = unconfirmed_spectators_.erase(it);
    } else if (clock_ms_ - it->second >= SPECTATOR_CONFIRM_MS) {
      log("dropped the spectator " + std::to_string(id) + ": it never said it watches");
      std::erase(SPECTATORS, id);
      it = unconfirmed_spectators_.erase(it);
    } else {
      ++it;
    }
  }
}

void SteamLobby::_on_spectator_timer() {
  drop_unconfirmed_spectators();
  if (!SPECTATORS.empty()) update_spectators(hooks_.replay_frames());
  // An empty read of a member still there is no answer (the store can briefly return empty values):
  // the fighter gone, or a status that reads otherwise, ends the watch.
  if (SPECTATING && SPECTATING_ID != 0) {
    const std::string status = checked_member_status(steam_.getLobbyMemberData(LOBBY_ID, SPECTATING_ID, "status"));
    if (!is_store_member(SPECTATING_ID) || (!status.empty() && status != STATUS_FIGHTING)) end_spectate();
  }
}

void SteamLobby::run_spectate_timers(std::int64_t elapsed_ms) {
  if (REQUESTING_TO_SPECTATE == 0) {
    spectate_wait_ms_ = -1;
  } else if (spectate_wait_ms_ >= 0) {
    spectate_wait_ms_ += elapsed_ms;
    spectate_resend_ms_ += elapsed_ms;
    if (spectate_wait_ms_ >= SPECTATE_REQUEST_TIMEOUT_MS) {
      // Withdrawn as well as given up, so an accept still on its way lets nobody in.
      log(std::string(SPECTATE_TIMED_OUT_TEXT));
      cancel_spectate_request();
      hooks_.game_error(std::string(SPECTATE_TIMED_OUT_TEXT));
      spectate_declined.emit();
    } else if (spectate_resend_ms_ >= SPECTATE_RESEND_MS) {
      // The fighter answers every request in full, so a lost answer is repaired by asking again.
      spectate_resend_ms_ = 0;
      send_packet(REQUESTING_TO_SPECTATE, Dictionary{{"request_spectate", own_id()}});
    }
  }
  spectator_timer_ms_ += elapsed_ms;
  if (spectator_timer_ms_ >= SPECTATOR_UPDATE_MS) {
    spectator_timer_ms_ = 0;
    _on_spectator_timer();
  }
}

// ---- Received ----

void SteamLobby::_on_spectate_packet(std::string_view key, std::int64_t sender, const Variant& value,
                                     const Dictionary& packet) {
  if (LOBBY_ID == 0 || sender == 0 || sender == own_id() || !is_lobby_member(sender)) return;
  if (key == "request_spectate") {
    std::optional<Dictionary> match;
    if (!hooks_.is_blocked(sender) && sender != OPPONENT_ID && is_fighting())
      match = hooks_.live_match_data();
    if (!match) {
      send_packet(sender, Dictionary{{"spectate_declined", Variant()}});
      return;
    }
    // One full answer per member and interval: the request is cheap, the answer the whole match.
    if (!spectate_answers_.allow(sender, clock_ms_)) return;
    if (std::find(SPECTATORS.begin(), SPECTATORS.end(), sender) == SPECTATORS.end()) {
      SPECTATORS.push_back(sender);
      unconfirmed_spectators_[sender] = clock_ms_;
    }
    send_packet(sender, Dictionary{{"spectate_accept", own_id()},
                                   {"match_data", *match},
                                   {"replay", hooks_.replay_frames()},
                                   {"match_key", current_match_key()}});
  } else if (key == "spectate_ended") {
    std::erase(SPECTATORS, sender);
    unconfirmed_spectators_.erase(sender);
  } else if (key == "spectate_accept") {
    // The layer heard it only from the fighter asked and has cleared the request.
    const Variant data = packet.get("match_data");
    const Variant replay = packet.get("replay");
    if (!data.is_dictionary() || !replay.is_dictionary() || OPPONENT_ID != 0) return;
    spectate_wait_ms_ = -1;
    hooks_.reset_replay_frames();
    Dictionary match_data = data.as_dictionary().duplicate(true);
    match_data.set("replay", replay);
    write_member_data("status", std::string(STATUS_SPECTATING));
    write_member_data("spectating_id", std::to_string(sender));
    SPECTATORS.clear();
    SPECTATING = true;
    SPECTATING_ID = sender;
    // A carried key is taken only when it names the fighter; otherwise it is the fighter's and its
    // opponent's, so the watch never files under another match.
    const Variant carried = packet.get("match_key");
    const std::string key_text = carried.is_string() ? carried.as_string() : std::string();
    const std::size_t cut = key_text.find('_');
    const std::int64_t a = cut == std::string::npos ? 0 : checked_member_id(key_text.substr(0, cut));
    const std::int64_t b = cut == std::string::npos ? 0 : checked_member_id(key_text.substr(cut + 1));
    if ((a == sender || b == sender) && match_key_for(a, b) == key_text)
      ACTIVE_MATCH_KEY = key_text;
    else
      ACTIVE_MATCH_KEY = match_key_for(sender, checked_member_id(get_opponent(sender)));
    hooks_.set_replay_frames(replay.as_dictionary());
    request_match_history(sender, ACTIVE_MATCH_KEY);
    received_spectator_match_data.emit(match_data);
  } else if (key == "spectate_declined") {
    spectate_wait_ms_ = -1;
    spectate_declined.emit();
    // Only a watch is stopped: a decline that comes late must not end a challenge taken meanwhile.
    if (SPECTATING) _stop_spectating();
  } else if (key == "spectator_replay_update") {
    if (SPECTATING && value.is_dictionary()) hooks_.set_replay_frames(value.as_dictionary());
  } else if (key == "spectator_sync_timers") {
    if (!SPECTATING) return;
    const Dictionary& d = value.as_dictionary();
    const Variant time = d.get("time");
    sync_timer_request.emit(d.get("id").as_int(), time.is_int() ? double(time.as_int()) : time.as_real());
  } else if (key == "spectator_turn_ready") {
    if (SPECTATING) player_turn_ready.emit(value.as_int());
  } else if (key == "spectator_tick_update") {
    if (SPECTATING) spectate_tick.emit(value.as_int());
  } else if (key == "spectator_player_forfeit") {
    if (SPECTATING) player_forfeit.emit(value.as_int());
  }
}

}  // namespace store
