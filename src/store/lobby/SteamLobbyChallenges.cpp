// Challenges and replay challenges between lobby members, the queue behind the one on screen, and the
// match they set up.
//
// What a challenge carries never overrides the lobby: both sides play with the lobby's own settings
// (the owner's, through the whitelist), and a challenger's settings are only kept for the dialog. A
// cancel that crosses an accept ends the match the accepter already set up for it, so nobody is left
// in a character select against an idle player. A rematch gives the two machines opposite sides from
// what both read the same way, so they never both host.

#include <algorithm>

#include "engine/Log.h"
#include "store/Steam.h"
#include "store/lobby/LobbyMatchSettings.h"
#include "store/lobby/SteamLobby.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG = "SteamLobby";
constexpr const char* CHALLENGE = "challenge";
constexpr const char* REPLAY = "replay";

void log(const std::string& message) { engine::log_info(LOG, message); }

bool is_side(std::int64_t side) { return side == 1 || side == 2; }

}  // namespace

const std::vector<std::string_view>& SteamLobby::challenge_keys() {
  static const std::vector<std::string_view> keys = {"challenge_from",
                                                     "challenge_accepted",
                                                     "replay_challenge_from",
                                                     "replay_challenge_accepted",
                                                     "replay_challenge_declined",
                                                     "replay_mods_loaded",
                                                     "match_quit",
                                                     "player_busy",
                                                     "challenge_cancelled",
                                                     "challenge_declined",
                                                     "character_list",
                                                     "character_difference"};
  return keys;
}

// ---- Sending ----

void SteamLobby::challenge_user(const LobbyMember& user) {
  const std::int64_t id = user.steam_id;
  if (LOBBY_ID == 0 || id == 0 || id == own_id() || !is_lobby_member(id)) return;
  // One challenge at a time: a second would leave the first one's accept unheard.
  if (OPPONENT_ID != 0 || SPECTATING) {
    log("not challenging " + std::to_string(id) + ": a challenge or match is already running");
    return;
  }
  set_status(std::string(STATUS_BUSY));
  // With mods the challenge carries the lists the challenged side checks before it shows anything.
  Array from{Variant(own_id())};
  for (const Variant& list : hooks_.challenge_mods()) from.push_back(list);
  send_packet(id, Dictionary{{"challenge_from", from.size() > 1 ? Variant(from) : Variant(own_id())},
                             {"match_settings", check_lobby_match_settings(MATCH_SETTINGS).settings}});
  SETTINGS_LOCKED = true;
  CHALLENGING_STEAM_ID = id;
  OPPONENT_ID = id;
  PLAYER_SIDE = 1;
}

void SteamLobby::begin_replay_challenge_pick() {
  if (LOBBY_ID == 0) return;
  choosing_replay_challenge = true;
  set_status(std::string(STATUS_BUSY));
}

void SteamLobby::cancel_replay_challenge_pick() {
  if (!choosing_replay_challenge) return;
  choosing_replay_challenge = false;
  if (OPPONENT_ID == 0 && CHALLENGER_STEAM_ID == 0 && !SPECTATING) set_status(_idle_status());
  _promote_pending_challenge();
}

void SteamLobby::replay_challenge_user(const LobbyMember& user, const Dictionary& match_data,
                                       std::int64_t side) {
  const std::int64_t id = user.steam_id;
  if (LOBBY_ID == 0 || id == 0 || id == own_id() || !is_lobby_member(id) || !is_side(side)) return;
  if (OPPONENT_ID != 0 || SPECTATING) {
    log("not replay-challenging " + std::to_string(id) + ": a challenge or match is already running");
    return;
  }
  choosing_replay_challenge = false;
  Dictionary full = match_data.duplicate(true);
  full.set("frames", hooks_.replay_frames().duplicate(true));
  set_status(std::string(STATUS_BUSY));
  send_packet(
      id, Dictionary{
              {"replay_challenge_from", own_id()}, {"replay_data", full}, {"replay_challenger_side", side}});
  SETTINGS_LOCKED = true;
  CHALLENGING_STEAM_ID = id;
  OPPONENT_ID = id;
  PLAYER_SIDE = side;
  REPLAY_FULL_DATA = full;
  REPLAY_CHALLENGER_SIDE = side;
  remote_replay_mods_loaded = false;
}

// ---- The gate and the queue ----

bool SteamLobby::_can_accept_challenge() {
  return CHALLENGER_STEAM_ID == 0 && OPPONENT_ID == 0 && !choosing_replay_challenge && !SPECTATING &&
         !hooks_.lobby_busy_mode() && get_status() != STATUS_FIGHTING;
}

void SteamLobby::take_incoming(std::int64_t sender, const std::string& type, const Dictionary& data) {
  const bool replay = type == REPLAY;
  if (hooks_.is_blocked(sender)) {
    send_packet(sender, replay ? Dictionary{{"replay_challenge_declined", own_id()}}
                               : Dictionary{{"challenge_declined", own_id()}});
    return;
  }
  if (!_can_accept_challenge()) {
    if (CHALLENGER_STEAM_ID != 0 || choosing_replay_challenge)
      queue_challenge(sender, type, data);
    else
      send_packet(sender, Dictionary{{"player_busy", Variant()}});
    return;
  }
  set_status(std::string(STATUS_BUSY));
  CHALLENGER_STEAM_ID = sender;
  if (!replay) {
    CHALLENGER_MATCH_SETTINGS = data.get("match_settings").is_dictionary()
                                    ? data.get("match_settings").as_dictionary()
                                    : Dictionary();
    received_challenge.emit(sender);
    return;
  }
  const Variant replay_data = data.get("replay_data");
  REPLAY_FULL_DATA = replay_data;
  REPLAY_CHALLENGER_SIDE = data.get("challenger_side").as_int();
  remote_replay_mods_loaded = false;
  received_replay_challenge.emit(sender, replay_data.as_dictionary(), REPLAY_CHALLENGER_SIDE);
}

void SteamLobby::queue_challenge(std::int64_t sender, const std::string& type, const Dictionary& data) {
  for (const Variant& record : pending_challenges) {
    const Dictionary& r = record.as_dictionary();
    if (r.get("sender").as_int() == sender && r.get("type").as_string() == type) return;
  }
  pending_challenges.push_back(Variant(Dictionary{{"sender", sender}, {"type", type}, {"data", data}}));
}

void SteamLobby::_promote_pending_challenge() {
  if (CHALLENGER_STEAM_ID != 0 || OPPONENT_ID != 0 || choosing_replay_challenge || SPECTATING ||
      hooks_.lobby_busy_mode() || pending_challenges.empty())
    return;
  const Dictionary record = pending_challenges[0].as_dictionary();
  pending_challenges.erase_at(0);
  take_incoming(record.get("sender").as_int(), record.get("type").as_string(),
                record.get("data").as_dictionary());
}

// ---- Answering ----

void SteamLobby::accept_challenge() {
  if (CHALLENGER_STEAM_ID == 0) return;
  for (const Variant& record : pending_challenges)
    send_packet(record.as_dictionary().get("sender").as_int(), Dictionary{{"player_busy", Variant()}});
  pending_challenges = Array();
  const std::int64_t challenger = CHALLENGER_STEAM_ID;
  OPPONENT_ID = challenger;
  PLAYER_SIDE = 2;
  write_member_data("player_id", "2");
  SETTINGS_LOCKED = true;
  // The lobby's settings stay in force: the owner's newest (parked or published), never the ones the
  // challenger sent along, which a member could have made up.
  if (NEW_MATCH_SETTINGS) {
    MATCH_SETTINGS = std::move(*NEW_MATCH_SETTINGS);
    NEW_MATCH_SETTINGS.reset();
  } else if (std::optional<Dictionary> lobby = read_lobby_settings()) {
    MATCH_SETTINGS = std::move(*lobby);
  }
  if (!(CHALLENGER_MATCH_SETTINGS == MATCH_SETTINGS) && !CHALLENGER_MATCH_SETTINGS.empty())
    log("the challenge came with other settings than the lobby's; playing with the lobby's");
  CHALLENGER_MATCH_SETTINGS = Dictionary();
  send_packet(challenger, Dictionary{{"challenge_accepted", own_id()}});
  CHALLENGER_STEAM_ID = 0;
  accepted_from_ = challenger;
  _setup_game_vs(challenger);
}

void SteamLobby::accept_replay_challenge() {
  if (CHALLENGER_STEAM_ID == 0 || !REPLAY_FULL_DATA.is_dictionary()) return;
  for (const Variant& record : pending_challenges)
    send_packet(record.as_dictionary().get("sender").as_int(), Dictionary{{"player_busy", Variant()}});
  pending_challenges = Array();
  const std::int64_t challenger = CHALLENGER_STEAM_ID;
  const std::int64_t side = REPLAY_CHALLENGER_SIDE == 1 ? 2 : 1;
  OPPONENT_ID = challenger;
  PLAYER_SIDE = side;
  write_member_data("player_id", std::to_string(side));
  SETTINGS_LOCKED = true;
  send_packet(challenger, Dictionary{{"replay_challenge_accepted", own_id()}});
  CHALLENGER_STEAM_ID = 0;
  accepted_from_ = challenger;
  _setup_replay_game_vs(challenger);
}

void SteamLobby::decline_challenge() {
  if (CHALLENGER_STEAM_ID == 0) return;
  send_packet(CHALLENGER_STEAM_ID, Dictionary{{"challenge_declined", own_id()}});
  set_status(_idle_status());
  CHALLENGER_STEAM_ID = 0;
  CHALLENGER_MATCH_SETTINGS = Dictionary();
  _promote_pending_challenge();
}

void SteamLobby::decline_replay_challenge() {
  if (CHALLENGER_STEAM_ID == 0) return;
  send_packet(CHALLENGER_STEAM_ID, Dictionary{{"replay_challenge_declined", own_id()}});
  set_status(_idle_status());
  CHALLENGER_STEAM_ID = 0;
  REPLAY_FULL_DATA = Variant();
  REPLAY_CHALLENGER_SIDE = 0;
  _promote_pending_challenge();
}

void SteamLobby::decline_replay_challenge_with_reason(const std::string& reason, const Variant& detail) {
  if (CHALLENGER_STEAM_ID == 0) return;
  send_packet(CHALLENGER_STEAM_ID, Dictionary{{"replay_challenge_declined", own_id()},
                                              {"replay_decline_reason", reason},
                                              {"replay_decline_detail", detail}});
  set_status(_idle_status());
  CHALLENGER_STEAM_ID = 0;
  REPLAY_FULL_DATA = Variant();
  REPLAY_CHALLENGER_SIDE = 0;
  _promote_pending_challenge();
}

void SteamLobby::withdraw_shown_challenge() {
  CHALLENGER_STEAM_ID = 0;
  CHALLENGER_MATCH_SETTINGS = Dictionary();
  REPLAY_FULL_DATA = Variant();
  REPLAY_CHALLENGER_SIDE = 0;
  challenger_cancelled.emit();
  if (!is_fighting()) set_status(_idle_status());
  _promote_pending_challenge();
}

void SteamLobby::cancel_challenge() {
  // Once the match is set up it is left by quitting it, not by withdrawing the challenge.
  if (is_fighting()) return;
  if (CHALLENGING_STEAM_ID != 0)
    send_packet(CHALLENGING_STEAM_ID, Dictionary{{"challenge_cancelled", own_id()}});
  CHALLENGING_STEAM_ID = 0;
  OPPONENT_ID = 0;
  PLAYER_SIDE = 1;
  if (CHALLENGER_STEAM_ID == 0) {
    REPLAY_FULL_DATA = Variant();
    REPLAY_CHALLENGER_SIDE = 0;
  }
  SETTINGS_LOCKED = false;
  set_status(_idle_status());
  _promote_pending_challenge();
}

void SteamLobby::end_outgoing_unaccepted() {
  set_status(_idle_status());
  challenge_declined.emit();
  SETTINGS_LOCKED = false;
  CHALLENGING_STEAM_ID = 0;
  OPPONENT_ID = 0;
  PLAYER_SIDE = 1;
  REPLAY_FULL_DATA = Variant();
  REPLAY_CHALLENGER_SIDE = 0;
  _promote_pending_challenge();
}

void SteamLobby::_challenges_of_member_gone(std::int64_t steam_id) {
  if (steam_id == 0) return;
  Array kept;
  for (const Variant& record : pending_challenges)
    if (record.as_dictionary().get("sender").as_int() != steam_id) kept.push_back(record);
  pending_challenges = std::move(kept);
  if (CHALLENGER_STEAM_ID == steam_id) {
    withdraw_shown_challenge();
  } else if (CHALLENGING_STEAM_ID == steam_id && !is_fighting()) {
    // Nobody is left to answer the own challenge.
    end_outgoing_unaccepted();
  }
}

// ---- Received ----

void SteamLobby::_on_challenge_packet(std::string_view key, std::int64_t sender, const Variant&,
                                      const Dictionary& packet) {
  if (LOBBY_ID == 0 || sender == 0 || sender == own_id() || !is_lobby_member(sender)) return;
  if (key == "challenge_from") {
    if (!challenge_mods_agree(sender, packet.get("challenge_from"))) return;
    const Variant settings = packet.get("match_settings");
    const Dictionary checked = settings.is_dictionary()
                                   ? check_lobby_match_settings(settings.as_dictionary()).settings
                                   : Dictionary();
    take_incoming(sender, CHALLENGE, Dictionary{{"match_settings", checked}});
  } else if (key == "replay_challenge_from") {
    const Variant data = packet.get("replay_data");
    const Variant side = packet.get("replay_challenger_side");
    if (!data.is_dictionary() || !side.is_int() || !is_side(side.as_int())) return;
    take_incoming(sender, REPLAY, Dictionary{{"replay_data", data}, {"challenger_side", side}});
  } else if (key == "challenge_accepted" || key == "replay_challenge_accepted") {
    if (sender != CHALLENGING_STEAM_ID || OPPONENT_ID != sender) return;
    const bool replay = key == "replay_challenge_accepted";
    if (replay != REPLAY_FULL_DATA.is_dictionary()) return;
    // Heard once: a repeated accept sets nothing up twice.
    CHALLENGING_STEAM_ID = 0;
    if (replay) {
      write_member_data("player_id", std::to_string(PLAYER_SIDE));
      _setup_replay_game_vs(sender);
    } else {
      PLAYER_SIDE = 1;
      write_member_data("player_id", "1");
      _setup_game_vs(sender);
    }
  } else if (key == "challenge_declined" || key == "player_busy") {
    if (sender == CHALLENGING_STEAM_ID) end_outgoing_unaccepted();
  } else if (key == "replay_challenge_declined") {
    if (sender != CHALLENGING_STEAM_ID) return;
    const Variant reason = packet.get("replay_decline_reason");
    const Variant detail = packet.get("replay_decline_detail");
    end_outgoing_unaccepted();
    replay_challenge_declined.emit(reason.is_string() ? reason : Variant(), detail);
  } else if (key == "challenge_cancelled") {
    if (sender == CHALLENGER_STEAM_ID) {
      withdraw_shown_challenge();
    } else if (sender == accepted_from_ && sender == OPPONENT_ID) {
      // The cancel crossed our accept: the challenger never set up the match, so ours goes.
      log("the challenge of " + std::to_string(sender) + " was withdrawn as it was accepted");
      on_opponent_quit();
      set_status(_idle_status());
    } else {
      Array kept;
      for (const Variant& record : pending_challenges)
        if (record.as_dictionary().get("sender").as_int() != sender) kept.push_back(record);
      pending_challenges = std::move(kept);
    }
  } else if (key == "replay_mods_loaded") {
    if (sender != OPPONENT_ID) return;
    remote_replay_mods_loaded = true;
    replay_mods_wait_ms_ = -1;
    replay_mods_loaded_received.emit();
  } else if (key == "match_quit") {
    if (sender == OPPONENT_ID) on_opponent_quit();
  } else if (key == "character_list") {
    if (sender == CHALLENGING_STEAM_ID) hooks_.set_opponent_chars(packet.get("character_list"));
  } else if (key == "character_difference") {
    const Variant text = packet.get("character_difference");
    if (sender == CHALLENGING_STEAM_ID && text.is_string() && text.as_string().size() <= MAX_MOD_DIFFERENCE_TEXT_BYTES)
      steam_errorMsg = std::string(CHALLENGER_MODS_DIFFER_TEXT) + hooks_.filter(text.as_string());
  }
}

bool SteamLobby::challenge_mods_agree(std::int64_t sender, const Variant& from) {
  // A challenge of an account alone comes from a machine that sends no lists: the session's own
  // registration checks its mods.
  if (!from.is_array() || hooks_.is_blocked(sender)) return true;
  const std::optional<std::string> diff = hooks_.challenge_mods_differ(from.as_array());
  if (diff && diff->empty()) {
    send_packet(sender, Dictionary{{"character_list", hooks_.own_char_mods()}});
    return true;
  }
  if (!diff) {
    log("declined the challenge of " + std::to_string(sender) + ": its mod lists cannot be read");
  } else {
    steam_errorMsg = std::string(CHALLENGED_MODS_DIFFER_TEXT) + *diff;
    send_packet(sender, Dictionary{{"character_difference", *diff}});
  }
  send_packet(sender, Dictionary{{"challenge_declined", own_id()}});
  return false;
}

void SteamLobby::on_opponent_quit() {
  const bool rematch_menu = hooks_.rematch_menu();
  if (rematch_menu) {
    quit_on_rematch.emit();
    set_status(std::string(STATUS_BUSY));
  }
  if (!hooks_.live_match_data()) {
    hooks_.reload();
  } else if (!rematch_menu && OPPONENT_ID != 0) {
    // A quit in the middle of a match (no forfeit came first) ends it now, as a lost opponent does:
    // with the session cleared below its turns would only wait out their time-out.
    hooks_.player_disconnected(OPPONENT_ID);
  }
  write_member_data("opponent_id", "");
  write_member_data("character", "");
  write_member_data("player_id", "");
  accepted_from_ = 0;
  replay_mods_wait_ms_ = -1;
  _clear_match_session();
}

// ---- The match ----

void SteamLobby::_setup_game_vs(std::int64_t opponent) {
  if (LOBBY_ID == 0 || opponent == 0 || opponent == own_id()) return;
  if (REMATCHING_ID != 0 && opponent == REMATCHING_ID) {
    // The reload before a rematch put both machines on side 1, and the member data of either may be
    // emptied by the other's quit at any moment. Each keeps the side it recorded for the last match
    // against this opponent (the two were opposite); without one both take the same rule, the lower
    // account on side 1. Exactly one of them hosts either way.
    PLAYER_SIDE = last_opponent_ == opponent && is_side(last_side_) ? last_side_
                  : own_id() < opponent                             ? 1
                                                                    : 2;
    write_member_data("player_id", std::to_string(PLAYER_SIDE));
  }
  REMATCHING_ID = 0;
  OPPONENT_ID = opponent;
  if (!SPECTATING) {
    hooks_.register_player_steam(opponent);
    hooks_.register_player_steam(own_id());
  }
  const std::int64_t side1 = PLAYER_SIDE == 1 ? own_id() : opponent;
  const std::int64_t side2 = PLAYER_SIDE == 1 ? opponent : own_id();
  hooks_.assign_players(PLAYER_SIDE, side1, side2);
  write_member_data("status", std::string(STATUS_FIGHTING));
  write_member_data("opponent_id", std::to_string(opponent));
  _set_active_match(opponent, PLAYER_SIDE);
}

void SteamLobby::_setup_replay_game_vs(std::int64_t opponent) {
  if (LOBBY_ID == 0 || opponent == 0 || !REPLAY_FULL_DATA.is_dictionary()) return;
  REMATCHING_ID = 0;
  OPPONENT_ID = opponent;
  if (!SPECTATING) {
    hooks_.register_player_steam(opponent);
    hooks_.register_player_steam(own_id());
  }
  write_member_data("status", std::string(STATUS_FIGHTING));
  write_member_data("opponent_id", std::to_string(opponent));
  _set_active_match(opponent, PLAYER_SIDE);
  const std::int64_t side1 = PLAYER_SIDE == 1 ? own_id() : opponent;
  const std::int64_t side2 = PLAYER_SIDE == 1 ? opponent : own_id();
  hooks_.assign_players_for_replay_challenge(REPLAY_FULL_DATA.as_dictionary(), PLAYER_SIDE, side1, side2);
}

void SteamLobby::_set_active_match(std::int64_t opponent, std::int64_t) {
  ACTIVE_MATCH_KEY = match_key_for(own_id(), opponent);
}

void SteamLobby::signal_replay_mods_loaded() {
  if (OPPONENT_ID == 0) return;
  send_packet(OPPONENT_ID, Dictionary{{"replay_mods_loaded", own_id()}});
  if (!remote_replay_mods_loaded) replay_mods_wait_ms_ = 0;
}

void SteamLobby::on_match_started() {
  write_member_data("game_started", "true");
  accepted_from_ = 0;
}

bool SteamLobby::is_fighting() { return get_status() == STATUS_FIGHTING; }

void SteamLobby::quit_match() {
  bool quit = false;
  if (is_fighting() && !SPECTATING) {
    if (OPPONENT_ID != 0) send_packet(OPPONENT_ID, Dictionary{{"match_quit", true}});
    write_member_data("status", _idle_status());
    write_member_data("character", "");
    write_member_data("game_started", "false");
    if (REMATCHING_ID == 0) {
      write_member_data("player_id", "");
      write_member_data("opponent_id", "");
    }
    quit = true;
  }
  accepted_from_ = 0;
  replay_mods_wait_ms_ = -1;
  if (quit || !ACTIVE_MATCH_KEY.empty()) _clear_match_session();
}

void SteamLobby::exit_match_from_button() {
  if (SPECTATING)
    leave_spectate();
  else
    quit_match();
  hooks_.stop_multiplayer();
  hooks_.reload();
}

void SteamLobby::run_challenge_timers(std::int64_t elapsed_ms) {
  if (replay_mods_wait_ms_ < 0) return;
  replay_mods_wait_ms_ += elapsed_ms;
  if (replay_mods_wait_ms_ < REPLAY_MODS_TIMEOUT_MS) return;
  replay_mods_wait_ms_ = -1;
  log(std::string(REPLAY_MODS_TIMED_OUT_TEXT));
  hooks_.game_error(std::string(REPLAY_MODS_TIMED_OUT_TEXT));
  quit_match();
  hooks_.reload();
}

}  // namespace store
