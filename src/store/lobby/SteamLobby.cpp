/*
 * Asks the store to create, join, leave and search lobbies, and turns its notifications into
 * membership state and signals for the rest of the program. The shared thread is asked_ with
 * asked_lobby_: a request sets them, and the answer handlers compare what arrives with them before
 * touching LOBBY_ID. Creating takes two answers, first the creation and then the player's own
 * entry, and both creating and joining finish in _on_Lobby_Joined. start has to run first, since
 * it connects the handlers; process_frame then drives time-outs, packets and deferred work.
 * Leaving puts the membership, match and chat state back to its defaults, so the next lobby starts
 * from nothing.
 */
#include "store/lobby/SteamLobby.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

#include "engine/Log.h"
#include "store/Steam.h"
#include "store/lobby/LobbyPackets.h"

namespace store {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

constexpr std::string_view LOG = "SteamLobby";

void log(const std::string& message) { engine::log_info(LOG, message); }

// A value of another type becomes the fallback instead of failing; the handlers mostly use 0,
// which stands for no lobby or no member here.
std::int64_t int_or(const Variant& v, std::int64_t fallback = 0) {
  return v.is_int() ? v.as_int() : fallback;
}

// Fills in the first "%s" and leaves other text as it is: "(error %s)" with "12" becomes "(error
// 12)".
std::string replace_placeholder(std::string_view text, const std::string& value) {
  std::string out(text);
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace

SteamLobby::SteamLobby(Steam& steam, SteamKestro& kestro, LobbyHooks hooks)
    : steam_(steam), kestro_(kestro), hooks_(std::move(hooks)) {}

SteamLobby::~SteamLobby() {
  // The connected handlers capture this, so each must be gone before the object is. Signals are
  // looked up again by name, and one that no longer resolves is skipped.
  for (const auto& [name, id] : connections_)
    if (StoreSignal* s = steam_.signal(name)) s->disconnect(id);
}

void SteamLobby::start(const std::vector<std::string>& args) {
  // A second run would connect every handler twice, and each store answer would then be handled
  // twice.
  if (started_) return;
  started_ = true;
  // A layer set beforehand is kept as it is, and its key handlers are not registered here; whoever
  // supplied it has to route the session's keys to the _on_..._packet methods.
  if (!packets_) {
    own_packets_ = std::make_unique<SteamLobbyPackets>(steam_, *this);
    packets_ = own_packets_.get();
    LobbyPackets& layer = own_packets_->packets();
    // The lambdas copy a string_view, not the text, so the characters behind each key must live as
    // long as the layer.
    for (std::string_view key : challenge_keys())
      layer.on_key(key, [this, key](std::int64_t sender, const Variant& value, const Dictionary& packet) {
        _on_challenge_packet(key, sender, value, packet);
      });
    for (std::string_view key : spectate_keys())
      layer.on_key(key, [this, key](std::int64_t sender, const Variant& value, const Dictionary& packet) {
        _on_spectate_packet(key, sender, value, packet);
      });
    for (std::string_view key : chat_keys())
      layer.on_key(key, [this, key](std::int64_t sender, const Variant& value, const Dictionary& packet) {
        _on_chat_packet(key, sender, value, packet);
      });
  }
  // Remembers the name with the connection id because the destructor needs both. A signal the
  // store does not offer is passed over.
  const auto on = [this](const char* name, std::function<void(const Array&)> fn) {
    if (StoreSignal* s = steam_.signal(name)) connections_.emplace_back(name, s->connect(std::move(fn)));
  };
  on("lobby_created", [this](const Array& a) { _on_Lobby_Created(int_or(a[0]), int_or(a[1])); });
  on("lobby_match_list", [this](const Array& a) {
    if (a[0].is_array()) _on_Lobby_Match_List(a[0].as_array());
  });
  // A response that is not an integer becomes -1, which differs from LOBBY_JOIN_SUCCESS and so
  // counts as a refusal, never as an entry.
  on("lobby_joined", [this](const Array& a) {
    _on_Lobby_Joined(int_or(a[0]), int_or(a[1]), a[2].is_bool() && a[2].as_bool(), int_or(a[3], -1));
  });
  on("lobby_chat_update", [this](const Array& a) {
    _on_Lobby_Chat_Update(int_or(a[0]), int_or(a[1]), int_or(a[2]), int_or(a[3]));
  });
  on("lobby_data_update",
     [this](const Array& a) { _on_Lobby_Data_Update(int_or(a[0]), int_or(a[1]), int_or(a[2])); });
  on("join_requested", [this](const Array& a) { _on_Lobby_Join_Requested(int_or(a[0]), int_or(a[1])); });
  on("lobby_message", [this](const Array& a) {
    if (a[2].is_string()) _on_Lobby_Message(int_or(a[0]), int_or(a[1]), a[2].as_string(), int_or(a[3]));
  });
  on("persona_state_change", [this](const Array& a) { _on_Persona_Change(int_or(a[0]), int_or(a[1])); });
  // Comes last so that the handlers are already connected when the answer to this join arrives.
  if (const std::int64_t lobby = lobby_from_command_line(args); lobby > 0) join_lobby(lobby);
}

std::int64_t SteamLobby::lobby_from_command_line(const std::vector<std::string>& args) {
  // The argument counts only in first place with an id after it: {"+connect_lobby", "123"} hands
  // "123" to the id check, while the flag alone or further along gives 0.
  if (args.size() < 2 || args[0] != CONNECT_LOBBY_ARGUMENT) return 0;
  return checked_member_id(args[1]);
}

void SteamLobby::process_frame(std::int64_t elapsed_ms) {
  // clock_ms_ must not run backwards, since the answer pacing and chat allowances measure from it.
  if (elapsed_ms < 0) elapsed_ms = 0;
  clock_ms_ += elapsed_ms;
  if (asked_ != Asked::Nothing) {
    asked_wait_ms_ += elapsed_ms;
    if (asked_wait_ms_ >= LOBBY_ANSWER_TIMEOUT_MS) {
      log("no answer from the store for the lobby request");
      // A creation whose own entry never came counts as not made: a late entry is left as a stray.
      if (asked_ == Asked::Join && created_lobby_ != 0 && created_lobby_ == LOBBY_ID) leave_Lobby();
      // Needed even after leave_Lobby, which clears the request silently: this is what tells the
      // listeners that it failed.
      fail_request(std::string(JOIN_TIMED_OUT_TEXT));
    }
  }
  if (LOBBY_ID > 0) {
    if (packets_) packets_->_read_All_P2P_Packets();
    // New settings stay parked while SETTINGS_LOCKED holds and take effect on the first frame
    // after the thaw. The reset is needed because a moved-from optional still counts as holding a
    // value.
    if (!SETTINGS_LOCKED && NEW_MATCH_SETTINGS) {
      MATCH_SETTINGS = std::move(*NEW_MATCH_SETTINGS);
      NEW_MATCH_SETTINGS.reset();
    }
    // Counts only while armed. Setting it back to -1 before the error is raised makes the time-out
    // report once instead of on every later frame.
    if (settings_wait_ms_ >= 0) {
      settings_wait_ms_ += elapsed_ms;
      if (settings_wait_ms_ >= SETTINGS_ANSWER_TIMEOUT_MS) {
        settings_wait_ms_ = -1;
        log(std::string(SETTINGS_TIMED_OUT_TEXT));
        hooks_.game_error(std::string(SETTINGS_TIMED_OUT_TEXT));
      }
    }
    run_challenge_timers(elapsed_ms);
    run_spectate_timers(elapsed_ms);
  }
  run_chat_timers(elapsed_ms);
  // The list is taken out before it runs, so a callback may defer more work without disturbing the
  // loop; that work waits for the next frame.
  std::vector<std::function<void()>> due = std::move(deferred_);
  deferred_.clear();
  for (auto& fn : due) fn();
}

void SteamLobby::_on_main_scene_started() {
  // Thaws first, so that settings parked during the match are picked up by the next process_frame
  // in a lobby.
  SETTINGS_LOCKED = false;
  apply_busy_mode();
  // Leaving spectating touches nothing unless one watched or asked, so the match's own quit below still
  // finds the fighter's status and opponent and tells the opponent.
  leave_spectate();
  quit_match();
}

// ---- Membership ----

void SteamLobby::create_lobby(LOBBY_AVAILABILITY availability, std::int64_t size) {
  if (hooks_.winws_check()) {
    hooks_.reload();
    return;
  }
  if (LOBBY_ID != 0) return;
  // The latest request wins: an answer to an earlier join is left when it comes.
  asked_ = Asked::Create;
  // The new lobby's id is not known until _on_Lobby_Created, so there is none to match yet.
  asked_lobby_ = 0;
  asked_wait_ms_ = 0;
  steam_.createLobby(static_cast<std::int64_t>(availability), size);
}

void SteamLobby::_on_Lobby_Created(std::int64_t connect, std::int64_t lobby_id) {
  if (connect == 1 && lobby_id > 0) {
    // Either a later request replaced the creation or the player is already in a lobby, so the new
    // lobby is given up and the current state stays untouched.
    if (asked_ != Asked::Create || LOBBY_ID != 0) {
      leave_stray_lobby(lobby_id);
    } else {
      LOBBY_ID = lobby_id;
      lobby_data_synced = true;
      _cached_lock_state = false;
      // The creator's own entry follows as a join notification.
      asked_ = Asked::Join;
      asked_lobby_ = lobby_id;
      // The entry gets a full LOBBY_ANSWER_TIMEOUT_MS of its own, whatever the creation took.
      asked_wait_ms_ = 0;
      // Tells _on_Lobby_Joined that this entry is into a lobby made here, and lets the time-out in
      // process_frame leave it if the entry never comes.
      created_lobby_ = lobby_id;
      const std::string code = generate_lobby_code();
      steam_.setLobbyJoinable(LOBBY_ID, true);
      std::string version = hooks_.version();
      if (!hooks_.is_modded() && !LOBBY_CHARLOADER_ENABLED) {
        const std::size_t modded = version.find(" Modded");
        // Drops the suffix and whatever follows it, so "A Modded" is published as "A". This
        // happens only when neither mods nor the character loader are on, and lets a search by
        // version find the lobby under the plain text.
        if (modded != std::string::npos) version.resize(modded);
      }
      steam_.setLobbyData(LOBBY_ID, "name", hooks_.filter(LOBBY_NAME));
      steam_.setLobbyData(LOBBY_ID, "charloader", LOBBY_CHARLOADER_ENABLED ? "Yes" : "No");
      steam_.setLobbyData(LOBBY_ID, "replay_challenge", LOBBY_REPLAY_CHALLENGE_ENABLED ? "Yes" : "No");
      steam_.setLobbyData(LOBBY_ID, "code", code);
      steam_.setLobbyData(LOBBY_ID, "version", version);
      log("created lobby " + std::to_string(LOBBY_ID) + " with code " + code);
    }
  } else if (asked_ == Asked::Create) {
    // Reached only while the creation is still wanted; a refusal of one that was replaced is
    // ignored, so it cannot fail the newer request.
    fail_request(std::string(CREATE_FAILED_TEXT));
  }
  log(std::string("allowing P2P packet relay: ") + (steam_.allowP2PPacketRelay(true) ? "true" : "false"));
}

void SteamLobby::join_lobby(std::int64_t lobby_id) {
  if (hooks_.winws_check()) {
    hooks_.reload();
    return;
  }
  if (LOBBY_ID != 0 && LOBBY_ID == lobby_id) {
    // Already here (an invitation to this very lobby, say): the store is asked again, but its answer
    // comes unasked and changes nothing, so a match, a watch or a challenge in this lobby goes on.
    log("asked to join lobby " + std::to_string(lobby_id) + ", which we are in");
    steam_.joinLobby(lobby_id);
    return;
  }
  if (LOBBY_ID != 0) {
    // Must precede leave_Lobby, which zeroes SPECTATING_ID and LOBBY_ID and would leave nothing to
    // say who was being watched.
    if (SPECTATING || REQUESTING_TO_SPECTATE != 0) leave_spectate();
    leave_Lobby();
  }
  LOBBY_MEMBERS.clear();
  // Set after leave_Lobby, because that call clears the request in flight.
  asked_ = Asked::Join;
  asked_lobby_ = lobby_id;
  asked_wait_ms_ = 0;
  steam_.joinLobby(lobby_id);
}

void SteamLobby::_on_Lobby_Joined(std::int64_t lobby_id, std::int64_t, bool, std::int64_t response) {
  // Both the kind of request and the lobby must match. After asking for lobby 5 and then 7, an
  // answer for 5 is not the one awaited: a refusal is logged and an entry is left again.
  const bool asked = asked_ == Asked::Join && lobby_id == asked_lobby_;
  if (response != LOBBY_JOIN_SUCCESS) {
    if (!asked) {
      log("ignored a join answer for lobby " + std::to_string(lobby_id) + " that was not asked for");
      return;
    }
    // A creation whose own entry failed leaves nothing behind.
    if (LOBBY_ID == lobby_id) leave_Lobby();
    // The request was perhaps already cleared by leave_Lobby, but join_lobby_failed still has to
    // go out with the reason.
    fail_request(join_failure_text(response));
    return;
  }
  if (!asked) {
    // Entering the lobby we are in again changes nothing; any other entry was not ours to take.
    if (lobby_id != LOBBY_ID) leave_stray_lobby(lobby_id);
    return;
  }
  asked_ = Asked::Nothing;
  if (LOBBY_ID != 0 && LOBBY_ID != lobby_id) leave_Lobby();
  // Read before the reset below; it decides whether lobby data counts as synced at once or waits
  // for the first data update.
  const bool created_here = created_lobby_ == lobby_id;
  created_lobby_ = 0;
  hooks_.set_lobby_busy_mode(false);
  hooks_.start_steam_mp();
  LOBBY_ID = lobby_id;
  // A lobby made here has no data yet, so there is nothing to wait for.
  lobby_data_synced = created_here;
  _cached_lock_state = false;
  static std::mt19937_64 token_rng(std::random_device{}());
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // A fresh token for each entry keeps message ids distinct although _chat_seq restarts at 0. With
  // 1700000000 seconds and a draw of 42 it is "1700000000-42".
  _chat_session_token =
      std::to_string(now.count()) + "-" + std::to_string(static_cast<std::uint32_t>(token_rng()));
  _chat_seq = 0;
  // The two flags treat missing data differently: without a value the character loader is off,
  // while replay challenges stay on unless the lobby says "No".
  LOBBY_CHARLOADER_ENABLED = steam_.getLobbyData(LOBBY_ID, "charloader") == "Yes";
  LOBBY_REPLAY_CHALLENGE_ENABLED = steam_.getLobbyData(LOBBY_ID, "replay_challenge") != "No";
  // The member list is read before the handshake, since packets to everyone go to the members last
  // listed.
  _get_Lobby_Members();
  if (packets_) packets_->_make_P2P_Handshake();
  for (const auto& [key, value] : _get_default_lobby_member_data()) write_member_data(key, value);
  hooks_.publish_name_color();
  // Has to be known before the settings are requested, because they are accepted from LOBBY_OWNER
  // alone.
  LOBBY_OWNER = steam_.getLobbyOwner(LOBBY_ID);
  log("joined lobby " + std::to_string(LOBBY_ID) + ", owner " + std::to_string(LOBBY_OWNER));
  if (!am_i_lobby_owner()) {
    request_match_settings();
    request_chat_history();
  }
  // Emitted last, so listeners find the lobby, its members and its owner already in place.
  join_lobby_success.emit();
}

void SteamLobby::leave_stray_lobby(std::int64_t lobby_id) {
  log("left lobby " + std::to_string(lobby_id) + ": its answer was not for the lobby asked for");
  steam_.leaveLobby(lobby_id);
}

void SteamLobby::fail_request(const std::string& reason) {
  // The request is cleared before the signal goes out, so a listener may create or join again at
  // once without its new request being wiped.
  asked_ = Asked::Nothing;
  asked_lobby_ = 0;
  created_lobby_ = 0;
  log("lobby request failed: " + reason);
  join_lobby_failed.emit(reason);
}

// Maps a refusal code to the text shown: 4 gives "The lobby is now full.", while an unlisted 12
// gives "Could not join the lobby (error 12)."
std::string SteamLobby::join_failure_text(std::int64_t response) {
  switch (response) {
    case 2:
      return "This lobby no longer exists.";
    case 3:
      return "You don't have permission to join this lobby.";
    case 4:
      return "The lobby is now full.";
    case 5:
      return "Uh... something unexpected happened!";
    case 6:
      return "You are banned from this lobby.";
    case 7:
      return "You cannot join due to having a limited account.";
    case 8:
      return "This lobby is locked or disabled.";
    case 9:
      return "This lobby is community locked.";
    case 10:
      return "A user in the lobby has blocked you from joining.";
    case 11:
      return "A user you have blocked is in the lobby.";
    default:
      // An empty reason would show the player nothing at all.
      return replace_placeholder(JOIN_FAILED_TEXT, std::to_string(response));
  }
}

void SteamLobby::leave_Lobby() {
  // Whatever was asked is abandoned too: its answer, should it still come, is left as a stray.
  asked_ = Asked::Nothing;
  asked_lobby_ = 0;
  created_lobby_ = 0;
  settings_wait_ms_ = -1;
  if (LOBBY_ID != 0) {
    // Kept aside because LOBBY_ID is zeroed before the closing log line.
    const std::int64_t left = LOBBY_ID;
    steam_.leaveLobby(left);
    REMATCHING_ID = 0;
    LOBBY_ID = 0;
    lobby_data_synced = false;
    _cached_lock_state = false;
    _clear_lobby_match_state();
    clear_chat_history();
    end_chat_requests();
    // Walks LOBBY_MEMBERS to close the peer sessions, so it must run before the list is emptied.
    for (const LobbyMember& m : LOBBY_MEMBERS)
      if (m.steam_id != own_id()) steam_.closeP2PSessionWithUser(m.steam_id);
    LOBBY_OWNER = 0;
    LOBBY_MEMBERS.clear();
    MATCH_SETTINGS = Dictionary();
    NEW_MATCH_SETTINGS.reset();
    _last_published_match_settings_json.clear();
    SETTINGS_LOCKED = false;
    _last_member_signature.clear();
    log("left lobby " + std::to_string(left));
  }
  // This may store the ended match in last_opponent_ and last_side_, so the two resets have to
  // come after it.
  _clear_match_session();
  // No rematch reaches into another lobby.
  last_opponent_ = 0;
  last_side_ = 0;
}

// Leaves the match in progress (OPPONENT_ID, PLAYER_SIDE, ACTIVE_MATCH_KEY) to
// _clear_match_session. Waits go to -1, which disarms them, rather than to 0, which would start
// them counting.
void SteamLobby::_clear_lobby_match_state() {
  CHALLENGING_STEAM_ID = 0;
  CHALLENGER_STEAM_ID = 0;
  CHALLENGER_MATCH_SETTINGS = Dictionary();
  pending_challenges = Array();
  choosing_replay_challenge = false;
  REPLAY_FULL_DATA = Variant();
  REPLAY_CHALLENGER_SIDE = 0;
  remote_replay_mods_loaded = false;
  REQUESTING_TO_SPECTATE = 0;
  SPECTATING = false;
  SPECTATING_ID = 0;
  SPECTATORS.clear();
  unconfirmed_spectators_.clear();
  spectate_answers_.clear();
  history_answers_.clear();
  match_history_answers_.clear();
  chat_allowance_.clear();
  accepted_from_ = 0;
  replay_mods_wait_ms_ = -1;
  spectate_wait_ms_ = -1;
  spectate_resend_ms_ = 0;
}

void SteamLobby::_clear_match_session() {
  // The sides of a match that was set up are remembered for a rematch with the same opponent.
  if (OPPONENT_ID != 0 && !ACTIVE_MATCH_KEY.empty()) {
    last_opponent_ = OPPONENT_ID;
    last_side_ = PLAYER_SIDE;
  }
  // An empty key means no match, and side 1 is the default the field also starts with.
  ACTIVE_MATCH_KEY.clear();
  OPPONENT_ID = 0;
  PLAYER_SIDE = 1;
}

void SteamLobby::request_lobby_list(const std::string& code, const std::string& version, bool allow_modded,
                                    bool allow_vanilla) {
  // Searching is for players outside a lobby; inside one the call does nothing and no list is
  // announced.
  if (LOBBY_ID != 0) return;
  steam_.addRequestLobbyListDistanceFilter(LOBBY_SEARCH_DISTANCE);
  steam_.addRequestLobbyListResultCountFilter(LOBBY_SEARCH_RESULTS);
  if (!code.empty()) {
    std::string upper = code;
    // Codes are generated in capitals, so a typed "ab12cd" has to become "AB12CD" to match. The
    // lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    steam_.addRequestLobbyListStringFilter("code", upper, 0);
  }
  if (!version.empty()) steam_.addRequestLobbyListStringFilter("version", version, 0);
  // Filters only when exactly one kind is wanted; with both flags equal, either way, the list is
  // not narrowed by this key.
  if (allow_modded != allow_vanilla)
    steam_.addRequestLobbyListStringFilter("charloader", allow_modded ? "Yes" : "No", 0);
  steam_.requestLobbyList();
}

void SteamLobby::_on_Lobby_Match_List(const Array& lobbies) {
  // Entries that are not positive integers are dropped. The signal goes out even when nothing is
  // left, so listeners learn that the search came back empty.
  Array ids;
  for (const Variant& v : lobbies)
    if (v.is_int() && v.as_int() > 0) ids.push_back(v);
  lobby_match_list_received.emit(ids);
}

std::string SteamLobby::get_lobby_code() {
  if (LOBBY_ID == 0) return std::string();
  return steam_.getLobbyData(LOBBY_ID, "code");
}

std::string SteamLobby::generate_lobby_code(std::int64_t size) {
  static std::mt19937 rng;
  rng.seed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           std::random_device{}());
  std::string code;
  // Each draw is reduced to an index into the 17-character alphabet: a draw of 20 gives 20 % 17 =
  // 3, which is 'D'. A size of 0 or less yields an empty code.
  for (std::int64_t i = 0; i < size; ++i) code += LOBBY_CODE_ALPHABET[rng() % LOBBY_CODE_ALPHABET.size()];
  return code;
}

// ---- Notifications ----

void SteamLobby::_on_Lobby_Data_Update(std::int64_t success, std::int64_t lobby_id, std::int64_t member_id) {
  // Only the lobby we are in speaks for our lobby state.
  if (LOBBY_ID != 0 && lobby_id == LOBBY_ID) {
    // An owner of 0 is taken as no answer, and the last known owner stays.
    const std::int64_t owner = steam_.getLobbyOwner(LOBBY_ID);
    if (owner != 0 && owner != LOBBY_OWNER) {
      log("lobby owner is now " + std::to_string(owner));
      LOBBY_OWNER = owner;
    }
    lobby_data_synced = true;
    // The cached lock is only ever raised here; a missing or different value does not lower it. It
    // goes back to false when a lobby is created, joined or left.
    if (steam_.getLobbyData(LOBBY_ID, "settings_locked") == "true") _cached_lock_state = true;
  }
  // Passed on for any lobby, including ones the player is not in, so listeners must check the id
  // themselves.
  lobby_data_update.emit(success, lobby_id, member_id);
}

void SteamLobby::_on_Lobby_Chat_Update(std::int64_t lobby_id, std::int64_t change_id, std::int64_t,
                                       std::int64_t chat_state) {
  if (LOBBY_ID == 0 || lobby_id != LOBBY_ID) return;
  const std::string name = steam_.getFriendPersonaName(change_id);
  switch (chat_state) {
    case 1:
      log(name + " has joined the lobby.");
      // The owner hands the current settings on with the newcomer's id; the newcomer also asks for
      // them itself once its join completes.
      if (am_i_lobby_owner()) update_match_settings(MATCH_SETTINGS, change_id);
      if (can_get_messages_from_user(change_id) && !is_silenced(change_id)) user_joined.emit(name);
      break;
    case 2:
      log(name + " has left the lobby.");
      _user_left_lobby(change_id);
      // Raised for a plain departure only; a lost connection, a kick or a ban is logged and
      // cleaned up without this signal.
      if (can_get_messages_from_user(change_id) && !is_silenced(change_id)) user_left.emit(name);
      break;
    case 4:
      // The member's process went away: gone as surely as one that left.
      log(name + " has left the lobby.");
      _user_left_lobby(change_id);
      break;
    case 8:
      log(name + " has been kicked from the lobby.");
      _user_left_lobby(change_id);
      break;
    case 16:
      log(name + " has been banned from the lobby.");
      _user_left_lobby(change_id);
      break;
    default:
      log(name + " did... something.");
      break;
  }
  // Refreshed after the cases above, so this handler has not yet dropped the leaver from
  // LOBBY_MEMBERS while its last packets are heard; the packet layer discards packets from
  // non-members.
  _get_Lobby_Members();
}

void SteamLobby::_user_left_lobby(std::int64_t steam_id) {
  // Its last packets (a match's last turn) come before the news of its going.
  if (packets_) packets_->hear_last_of(steam_id);
  // The session learns of the loss before the member's challenges are ended.
  hooks_.player_disconnected(steam_id);
  _challenges_of_member_gone(steam_id);
}

void SteamLobby::_on_Lobby_Join_Requested(std::int64_t lobby_id, std::int64_t) {
  // Goes through join_lobby, so accepting an invitation leaves the current lobby first and counts
  // as a request whose answer is awaited.
  if (lobby_id > 0) join_lobby(lobby_id);
}

void SteamLobby::_on_Persona_Change(std::int64_t, std::int64_t) {
  // Whose persona changed is not looked at: the whole list is read again, and outside a lobby
  // there is nothing to refresh.
  if (LOBBY_ID != 0) _get_Lobby_Members();
}

// Ordering the ids by number gives both players the same key: (42, 7) and (7, 42) both give
// "7_42". If either id is 0 there is no pair, and the empty key says so.
std::string SteamLobby::match_key_for(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return std::string();
  return std::to_string(std::min(a, b)) + "_" + std::to_string(std::max(a, b));
}

void SteamLobby::send_packet(std::int64_t target, const Dictionary& packet) {
  if (packets_) packets_->_send_P2P_Packet(target, packet);
}

}  // namespace store
