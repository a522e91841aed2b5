#pragma once
// The player's place in a store lobby: the one lobby service of the run, created at start-up and kept
// across every reload of the main scene, so membership, match settings and chat outlive a match.
//
// Store answers arrive as Steam's signals inside its per-frame pump; process_frame, called once a frame
// after that pump, reads the lobby's packets (through the packet layer), applies parked match settings,
// runs the lobby's timeouts and then what was deferred to the end of the frame (the member list
// announcement, the match settings read from lobby data).
//
// Answers are matched against what was asked: a creation or join answer for a lobby that was not
// requested (or no longer is, because a later request replaced it) is left again at once, so the player
// is never in two lobbies; a join or creation that is refused or never answered is reported with
// join_lobby_failed and a message. Joining the lobby the player is already in asks the store again and
// redoes none of the join steps. Everything read from member data and lobby data is checked where it
// is read (LobbyMember.h, LobbyMatchSettings.h); match settings are taken only from the lobby's owner.
//
// The peer-to-peer packets are the packet layer's (LobbyPacketLayer): it reads them each frame, drops
// what does not come from a member (is_lobby_member) or from the member a key is heard from
// (OPPONENT_ID, LOBBY_OWNER, ...), and hands the session's own keys to the _on_... handlers below. With
// no packet layer attached nothing is sent or read.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ChatLimit.h"
#include "engine/Signal.h"
#include "engine/Variant.h"
#include "store/lobby/AnswerPacer.h"
#include "store/lobby/LobbyMember.h"

namespace store {

class Steam;
class SteamKestro;
class SteamLobbyPackets;

// The store's lobby types.
enum class LOBBY_AVAILABILITY : std::int64_t { PRIVATE = 0, FRIENDS = 1, PUBLIC = 2, INVISIBLE = 3 };

// Join answers the store gives, with the text shown for each (any other refusal shows
// JOIN_FAILED_TEXT with its code).
inline constexpr std::int64_t LOBBY_JOIN_SUCCESS = 1;
inline constexpr std::string_view JOIN_FAILED_TEXT = "Could not join the lobby (error %s).";
inline constexpr std::string_view JOIN_TIMED_OUT_TEXT = "The store did not answer. Please try again.";
inline constexpr std::string_view CREATE_FAILED_TEXT = "Could not create the lobby.";
inline constexpr std::string_view SETTINGS_TIMED_OUT_TEXT =
    "The lobby owner did not send the match settings.";
// How long a creation or join waits for its answer, and a joiner for the owner's settings.
inline constexpr std::int64_t LOBBY_ANSWER_TIMEOUT_MS = 15000;
inline constexpr std::int64_t SETTINGS_ANSWER_TIMEOUT_MS = 10000;
// A spectate request is sent again at this interval until answered, and given up after the time-out.
inline constexpr std::int64_t SPECTATE_RESEND_MS = 2000;
inline constexpr std::int64_t SPECTATE_REQUEST_TIMEOUT_MS = 12000;
inline constexpr std::string_view SPECTATE_TIMED_OUT_TEXT = "The player did not answer the spectate request.";
// The spectators' update period.
inline constexpr std::int64_t SPECTATOR_UPDATE_MS = 3000;
// A fighter answers one spectate request of a member in full at most this often (its resends come
// every SPECTATE_RESEND_MS, so a lost answer is still repaired), and keeps a member it let in listed
// only once that member's data says it watches this fighter, within SPECTATOR_CONFIRM_MS.
inline constexpr std::int64_t SPECTATE_ANSWER_INTERVAL_MS = 1500;
inline constexpr std::int64_t SPECTATOR_CONFIRM_MS = 5000;
// How long a replay challenge waits for the opponent to load the replay's characters.
inline constexpr std::int64_t REPLAY_MODS_TIMEOUT_MS = 60000;
inline constexpr std::string_view REPLAY_MODS_TIMED_OUT_TEXT =
    "The opponent did not finish loading the replay's characters.";
// Lobby chat: the records' caps, the history requests' wait, resend interval and attempts, how far back
// a line without an id is looked for in a merge, the longest line taken (in characters, after
// trimming: the one chat limit every link carries), the most match records kept (one per match met in
// the lobby), and the console line of a refused send.
inline constexpr std::size_t CHAT_HISTORY_LOBBY_MAX = 1000;
inline constexpr std::size_t CHAT_HISTORY_MATCH_MAX = 300;
inline constexpr std::int64_t CHAT_HISTORY_LOADING_TIMEOUT_MS = 8000;
inline constexpr std::int64_t CHAT_HISTORY_RETRY_INTERVAL_MS = 400;
inline constexpr std::int64_t CHAT_HISTORY_MAX_REQUESTS = 6;
// The owner (or a fighter) answers one member's history request in full at most this often: the
// requests of one join come 0.4 s apart until the first answer lands.
inline constexpr std::int64_t CHAT_HISTORY_ANSWER_INTERVAL_MS = 2000;
inline constexpr std::size_t CHAT_DUPLICATE_WINDOW = 50;
inline constexpr std::size_t LOBBY_CHAT_MESSAGE_MAX_CHARS = engine::MAX_CHAT_MESSAGE_CHARS;
inline constexpr std::size_t CHAT_MATCH_RECORDS_MAX = 64;
inline constexpr std::size_t CHAT_MESSAGE_ID_MAX_BYTES = 96;
inline constexpr std::string_view CHAT_SEND_FAILED_TEXT = "ERROR: Chat message failed to send.";
// A member may send CHAT_FLOOD_BURST lines at once and one more each CHAT_FLOOD_REFILL_MS; one that
// sends faster is muted for the run (chat_flood_muted), so a flood costs no member more than that.
inline constexpr std::int64_t CHAT_FLOOD_BURST = 100;
inline constexpr std::int64_t CHAT_FLOOD_REFILL_MS = 500;
// The member actions menu's items.
inline constexpr std::int64_t _LOBBY_POPUP_ACTION_PROFILE = 0;
inline constexpr std::int64_t _LOBBY_POPUP_ACTION_MUTE = 1;
inline constexpr std::int64_t _LOBBY_POPUP_ACTION_BLOCK = 2;
inline constexpr std::int64_t _LOBBY_POPUP_ACTION_TRANSFER = 3;
inline constexpr std::int64_t LOBBY_SEARCH_DISTANCE = 3;
inline constexpr std::int64_t LOBBY_SEARCH_RESULTS = 5000;
inline constexpr std::int64_t LOBBY_CODE_SIZE = 6;
inline constexpr std::string_view LOBBY_CODE_ALPHABET = "ABCDEF01234567890";
inline constexpr std::string_view CONNECT_LOBBY_ARGUMENT = "+connect_lobby";

// Member data keys whose change makes the member list worth announcing again ("hp_pct" is not one).
inline constexpr std::string_view MEMBER_SIGNATURE_KEYS[] = {
    "status", "character", "opponent_id", "player_id", "spectating_id", "game_started", "name_color"};

// What the lobby needs of the rest of the program. Each default is what an offline, unmodded run with
// no online session would answer.
struct LobbyHooks {
  // Global: the interfering-tool check (it shows its own alert), the reload of the main scene, the
  // do-not-disturb switch, the version text, the name colour (RRGGBB, or empty when none was chosen)
  // and its publisher, the block list, the word filter for published texts.
  std::function<bool()> winws_check = [] { return false; };
  std::function<void()> reload = [] {};
  std::function<bool()> lobby_busy_mode = [] { return false; };
  std::function<void(bool)> set_lobby_busy_mode = [](bool) {};
  std::function<std::string()> version = [] { return std::string(); };
  std::function<std::string()> name_color = [] { return std::string(); };
  std::function<void()> publish_name_color = [] {};
  std::function<bool(std::int64_t)> is_blocked = [](std::int64_t) { return false; };
  // The block list itself (account ids in decimal, as saved) and its saving with the options.
  std::function<std::vector<std::string>()> blocked_users = [] { return std::vector<std::string>(); };
  std::function<void(const std::vector<std::string>&)> save_blocked_users =
      [](const std::vector<std::string>&) {};
  // Console lines of the chat the player may see (a refused send); the engine log by default.
  std::function<void(const std::string&)> console;
  std::function<std::string(std::string_view)> filter = [](std::string_view text) {
    return std::string(text);
  };
  // Network: the session over the store, a member gone, game-changing mods, the own side, and the
  // errors the player must see (game_error).
  std::function<void()> start_steam_mp = [] {};
  std::function<void(std::int64_t)> player_disconnected = [](std::int64_t) {};
  std::function<bool()> is_modded = [] { return false; };
  std::function<std::int64_t()> network_player_id = [] { return std::int64_t{1}; };
  std::function<void(const std::string&)> game_error = [](const std::string&) {};
  // Network: a store player registered, the sides given (the own side, then the accounts of sides 1
  // and 2; side 1 hosts) and the game begun; the same for a replay challenge, with the replay whose
  // frames the match resumes; online play stopped; the post-match rematch menu shown.
  std::function<void(std::int64_t)> register_player_steam = [](std::int64_t) {};
  std::function<void(std::int64_t, std::int64_t, std::int64_t)> assign_players =
      [](std::int64_t, std::int64_t, std::int64_t) {};
  std::function<void(const engine::Dictionary&, std::int64_t, std::int64_t, std::int64_t)>
      assign_players_for_replay_challenge =
          [](const engine::Dictionary&, std::int64_t, std::int64_t, std::int64_t) {};
  std::function<void()> stop_multiplayer = [] {};
  std::function<bool()> rematch_menu = [] { return false; };
  // The live match: its match data when one runs (nothing during the character select or without a
  // match), and the replay frames (ReplayManager) read, replaced and reset.
  std::function<std::optional<engine::Dictionary>()> live_match_data = [] {
    return std::optional<engine::Dictionary>();
  };
  std::function<engine::Dictionary()> replay_frames = [] { return engine::Dictionary(); };
  std::function<void(const engine::Dictionary&)> set_replay_frames = [](const engine::Dictionary&) {};
  std::function<void()> reset_replay_frames = [] {};
  // Custom fighters (the session's package lists, net/chars): what a challenge carries after the
  // challenger's account ([normal_mods, char_mods, hash_to_folder]; empty: an account alone), and this
  // machine's character packages for the "character_list" answer.
  std::function<engine::Array()> challenge_mods = [] { return engine::Array(); };
  std::function<engine::Array()> own_char_mods = [] { return engine::Array(); };
  // A challenge's lists read against this machine's: the server-side mods by which they differ
  // ("" when they agree), or nothing when the lists cannot be read (the challenge is declined).
  std::function<std::optional<std::string>(const engine::Array& challenge)> challenge_mods_differ =
      [](const engine::Array&) { return std::optional<std::string>(""); };
  // The challenged member's character packages, unchecked (the receiver bounds them).
  std::function<void(const engine::Variant&)> set_opponent_chars = [](const engine::Variant&) {};
};

// What the lobby screen shows when a store challenge fails on the server-side mods, before the list.
inline constexpr std::string_view CHALLENGED_MODS_DIFFER_TEXT =
    "You got challenged, but you don't share these server-side mods: ";
inline constexpr std::string_view CHALLENGER_MODS_DIFFER_TEXT =
    "Can't challenge, you don't share these server-side mods: ";
inline constexpr std::size_t MAX_MOD_DIFFERENCE_TEXT_BYTES = 4096;

// The peer-to-peer side of the lobby. The packet layer implements it; the lobby calls it.
class LobbyPacketLayer {
 public:
  virtual ~LobbyPacketLayer() = default;
  // Reads and dispatches this frame's waiting packets; called once a frame while in a lobby.
  virtual void _read_All_P2P_Packets() = 0;
  // Sends one packet to `target`, or to every other member of the last member list when 0.
  virtual void _send_P2P_Packet(std::int64_t target, const engine::Dictionary& packet_data) = 0;
  // Greets every other member (after each successful join).
  virtual void _make_P2P_Handshake() = 0;
  // Hears the packets a leaving member sent before it went.
  virtual void hear_last_of(std::int64_t /*member*/) {}
};

class SteamLobby {
 public:
  SteamLobby(Steam& steam, SteamKestro& kestro, LobbyHooks hooks = {});
  ~SteamLobby();
  SteamLobby(const SteamLobby&) = delete;
  SteamLobby& operator=(const SteamLobby&) = delete;

  // Connects the store's notifications and checks the command line (the arguments after the program's
  // name). Once, at start-up.
  void start(const std::vector<std::string>& args = {});
  // Once a frame, after the store's pump.
  void process_frame(std::int64_t elapsed_ms);
  void set_packet_layer(LobbyPacketLayer* packets) { packets_ = packets; }
  LobbyPacketLayer* packet_layer() const { return packets_; }
  // Each start of the main scene: the settings thaw, busy mode is applied again and spectating ends.
  void _on_main_scene_started();

  // ---- Membership ----
  void create_lobby(LOBBY_AVAILABILITY availability, std::int64_t size);
  void join_lobby(std::int64_t lobby_id);
  void leave_Lobby();
  bool connected() const { return LOBBY_ID != 0; }
  void request_lobby_list(const std::string& code = "", const std::string& version = "",
                          bool allow_modded = true, bool allow_vanilla = true);
  std::string get_lobby_code();
  static std::string generate_lobby_code(std::int64_t size = LOBBY_CODE_SIZE);
  // The lobby named by "+connect_lobby ID", or 0.
  static std::int64_t lobby_from_command_line(const std::vector<std::string>& args);

  // ---- Members (SteamLobbyMembers.cpp) ----
  const LobbyMember* get_lobby_member(std::int64_t steam_id) const;
  std::string get_player_id(std::int64_t steam_id);
  std::string get_opponent(std::int64_t steam_id);
  std::int64_t steam_id_for_match_side(std::int64_t player_id);
  bool is_lobby_member(std::int64_t steam_id) const;
  // Membership as the store holds it now: the snapshot, else the store's own member list. A member's
  // first packets can come before the store's notice of its joining.
  bool is_store_member(std::int64_t steam_id) const;
  bool am_i_lobby_owner() const;
  std::int64_t own_id() const;
  // A member's "hp_pct", checked: nothing unless a whole percentage 0 to 100.
  std::optional<std::int64_t> get_member_hp_pct(std::int64_t steam_id);
  void _get_Lobby_Members();
  std::vector<std::pair<std::string, std::string>> _get_default_lobby_member_data() const;

  // ---- Status (SteamLobbyMembers.cpp) ----
  std::string get_status();
  void set_status(const std::string& status);
  std::string _idle_status() const;
  void apply_busy_mode();

  // ---- Match settings (SteamLobbyMatchSettings.cpp) ----
  void request_match_settings();
  void update_match_settings(const engine::Dictionary& match_settings, std::int64_t id = 0);
  bool is_lobby_settings_locked();
  void lock_lobby_settings();

  // ---- Challenges (SteamLobbyChallenges.cpp) ----
  void challenge_user(const LobbyMember& user);
  void replay_challenge_user(const LobbyMember& user, const engine::Dictionary& match_data,
                             std::int64_t side);
  void begin_replay_challenge_pick();
  void cancel_replay_challenge_pick();
  void accept_challenge();
  void decline_challenge();
  void accept_replay_challenge();
  void decline_replay_challenge();
  void decline_replay_challenge_with_reason(const std::string& reason, const engine::Variant& detail = {});
  void cancel_challenge();
  void signal_replay_mods_loaded();
  void on_match_started();
  bool is_fighting();
  void quit_match();
  void exit_match_from_button();
  void _setup_game_vs(std::int64_t opponent);
  void _setup_replay_game_vs(std::int64_t opponent);
  bool _can_accept_challenge();
  void _promote_pending_challenge();
  // The challenge on screen is withdrawn by its sender: cleared, announced, and the next one shown.
  void withdraw_shown_challenge();
  void _set_active_match(std::int64_t opponent, std::int64_t side);
  // A member left: its challenges end as if withdrawn (or, for the own one to it, declined).
  void _challenges_of_member_gone(std::int64_t steam_id);

  // ---- Spectating (SteamLobbyWatching.cpp) ----
  void request_spectate(std::int64_t steam_id);
  void cancel_spectate_request();
  void end_spectate();
  void leave_spectate();
  void update_spectators(const engine::Dictionary& replay);
  void spectator_sync_timers(std::int64_t id, double time);
  void spectator_turn_ready(std::int64_t id);
  void spectate_forfeit(std::int64_t player_id);
  void _stop_spectating();
  void _on_spectator_timer();

  // ---- Chat and moderation (SteamLobbyChat.cpp) ----
  // One line to the lobby chat, scope "match", "lobby" or "" (the receivers decide). Trimmed; an
  // empty line is not sent, a line over LOBBY_CHAT_MESSAGE_MAX_CHARS is refused. Nothing is recorded
  // here: the line is filed when the store delivers it back. False when nothing went out.
  bool send_chat_message(const std::string& message, const std::string& scope = "");
  // Appends an entry to the lobby record (scope "lobby" or a match key that is empty) or to the match
  // record of match_key, dropping the oldest past the cap.
  void record_chat_message(std::int64_t steam_id, const std::string& message, const std::string& scope,
                           const std::string& match_key = "", const std::string& id = "");
  void clear_chat_history();
  // The match a member fights or watches, from member data; empty when idle, busy or matchless.
  std::string match_key_for_user(std::int64_t steam_id);
  // Ask the owner for its records (a joining non-owner), or a fighter for its match record (a new
  // spectator); each is sent up to CHAT_HISTORY_MAX_REQUESTS times until answered.
  void request_chat_history();
  void request_match_history(std::int64_t host_id, const std::string& match_key);
  bool is_muted(std::int64_t steam_id) const { return muted_users.contains(steam_id); }
  void set_muted(std::int64_t steam_id, bool on);
  bool is_blocked(std::int64_t steam_id) const { return hooks_.is_blocked(steam_id); }
  // Saved with the options; a block removes the mute.
  void set_blocked(std::int64_t steam_id, bool on);
  bool is_silenced(std::int64_t steam_id) const { return is_muted(steam_id) || is_blocked(steam_id); }
  // Whether that member's lines belong to the player's conversation, by the two statuses.
  bool can_get_messages_from_user(std::int64_t steam_id) const;
  // The member actions menu: its items for a member (a separator has id -1), opening it for a member
  // (the screen shows the items where it likes), choosing an item and closing it.
  struct PopupItem {
    std::int64_t id = -1;
    std::string text;
    bool operator==(const PopupItem&) const = default;
  };
  std::vector<PopupItem> lobby_user_popup_items(std::int64_t steam_id);
  std::vector<PopupItem> show_lobby_user_popup(std::int64_t steam_id);
  void lobby_user_popup_chosen(std::int64_t action_id);
  void hide_lobby_user_popup();
  bool is_lobby_user_popup_open_for(std::int64_t steam_id) const {
    return _popup_open && steam_id != 0 && _popup_target == steam_id;
  }
  // The chat keys: "request_chat_history", "chat_history_response", "request_match_history",
  // "match_history_response".
  void _on_chat_packet(std::string_view key, std::int64_t sender, const engine::Variant& value,
                       const engine::Dictionary& packet);
  static const std::vector<std::string_view>& chat_keys();
  // The store's lobby chat message.
  void _on_Lobby_Message(std::int64_t lobby_id, std::int64_t user, const std::string& message,
                         std::int64_t chat_type);
  // A received text as it may be shown and kept: valid UTF-8 within LOBBY_CHAT_MESSAGE_MAX_CHARS,
  // every line break or other control character a space (no line can pass for a system line), trimmed.
  // Nothing when it does not fit.
  static std::optional<std::string> checked_chat_text(std::string_view text);
  // A message id counts only as the real sender's: "<sender>-<token>-<sequence>"; anything else is "".
  static std::string checked_message_id(std::int64_t sender, std::string_view id);
  // Step 7's merge of a snapshot with local entries, kept to `cap`.
  static engine::Array merge_chat_entries(const engine::Array& snapshot, const engine::Array& local,
                                          std::size_t cap);

  // ---- Packet handlers: the packet layer calls these with the packet's real sender ----
  // "request_match_settings": the value must name the sender; answered to the sender.
  void _on_request_match_settings(std::int64_t sender, const engine::Variant& value);
  // "match_settings_updated": taken only from LOBBY_OWNER.
  void _on_match_settings_updated(std::int64_t sender, const engine::Variant& value);
  // The challenge and spectating keys; `packet` holds the companions. The layer has checked the sender
  // each key is heard from and the value's form; these check again what they rely on.
  // A challenge's mod lists (the "challenge_from" array): agreeing ones are answered with this
  // machine's character packages; others decline the challenge (with the difference when there is
  // one). An account alone passes.
  bool challenge_mods_agree(std::int64_t sender, const engine::Variant& from);
  void _on_challenge_packet(std::string_view key, std::int64_t sender, const engine::Variant& value,
                            const engine::Dictionary& packet);
  void _on_spectate_packet(std::string_view key, std::int64_t sender, const engine::Variant& value,
                           const engine::Dictionary& packet);
  // The keys each of the two above handles.
  static const std::vector<std::string_view>& challenge_keys();
  static const std::vector<std::string_view>& spectate_keys();

  // ---- Store notifications ----
  void _on_Lobby_Created(std::int64_t connect, std::int64_t lobby_id);
  void _on_Lobby_Match_List(const engine::Array& lobbies);
  void _on_Lobby_Joined(std::int64_t lobby_id, std::int64_t permissions, bool locked, std::int64_t response);
  void _on_Lobby_Chat_Update(std::int64_t lobby_id, std::int64_t change_id, std::int64_t making_change_id,
                             std::int64_t chat_state);
  void _on_Lobby_Data_Update(std::int64_t success, std::int64_t lobby_id, std::int64_t member_id);
  void _on_Lobby_Join_Requested(std::int64_t lobby_id, std::int64_t friend_id);
  void _on_Persona_Change(std::int64_t steam_id, std::int64_t flag);

  static std::string join_failure_text(std::int64_t response);
  static std::string match_key_for(std::int64_t a, std::int64_t b);
  std::string current_match_key() const { return LOBBY_ID == 0 ? std::string() : ACTIVE_MATCH_KEY; }
  // Every challenge, replay and spectate field back to its default (leaving a lobby).
  void _clear_match_session();
  void _clear_lobby_match_state();

  // ---- Lobby state ----
  std::int64_t LOBBY_ID = 0;
  std::vector<LobbyMember> LOBBY_MEMBERS;
  std::int64_t LOBBY_OWNER = 0;
  std::string LOBBY_NAME;
  bool LOBBY_CHARLOADER_ENABLED = true;
  // The last server-side mod mismatch of a store challenge, for the lobby screen (it empties it when
  // it opens).
  std::string steam_errorMsg;
  bool LOBBY_REPLAY_CHALLENGE_ENABLED = true;
  std::string _last_member_signature;
  bool _member_refresh_emit_queued = false;

  // ---- Match settings ----
  engine::Dictionary MATCH_SETTINGS;
  std::optional<engine::Dictionary> NEW_MATCH_SETTINGS;
  bool SETTINGS_LOCKED = false;
  bool lobby_data_synced = false;
  bool _cached_lock_state = false;
  std::string _last_published_match_settings_json;

  // ---- Challenges and the match (cleared on leaving) ----
  std::int64_t CHALLENGING_STEAM_ID = 0;
  std::int64_t CHALLENGER_STEAM_ID = 0;
  engine::Dictionary CHALLENGER_MATCH_SETTINGS;
  engine::Array pending_challenges;
  bool choosing_replay_challenge = false;
  engine::Variant REPLAY_FULL_DATA;
  std::int64_t REPLAY_CHALLENGER_SIDE = 0;
  bool remote_replay_mods_loaded = false;
  std::int64_t OPPONENT_ID = 0;
  std::int64_t PLAYER_SIDE = 1;
  std::int64_t REMATCHING_ID = 0;
  std::string ACTIVE_MATCH_KEY;

  // ---- Spectating (cleared on leaving) ----
  std::int64_t REQUESTING_TO_SPECTATE = 0;
  bool SPECTATING = false;
  std::int64_t SPECTATING_ID = 0;
  std::vector<std::int64_t> SPECTATORS;

  // ---- Chat records (cleared on leaving) ----
  engine::Array lobby_chat_history;
  engine::Dictionary match_chat_history;
  bool loading_lobby_chat_history = false;
  bool loading_match_chat_history = false;
  bool _awaiting_lobby_history = false;
  bool _awaiting_match_history = false;
  std::int64_t _lobby_history_gen = 0;
  std::int64_t _match_history_gen = 0;
  // The match record asked for and who was asked: an answer for anything else is not taken.
  std::string _match_history_key;
  // For the run of the program, never saved.
  std::set<std::int64_t> muted_users;
  std::string _chat_session_token;
  std::int64_t _chat_seq = 0;

  // The sender of the packet being dispatched (the packet layer sets it).
  std::int64_t p2p_packet_sender = 0;

  // ---- Signals ----
  engine::Signal<engine::Array> lobby_match_list_received;
  engine::Signal<> join_lobby_success;
  engine::Signal<std::string> join_lobby_failed;
  engine::Signal<const std::vector<LobbyMember>&> retrieved_lobby_members;
  engine::Signal<std::int64_t, std::int64_t, std::int64_t> lobby_data_update;
  engine::Signal<std::string> user_joined;
  engine::Signal<std::string> user_left;
  engine::Signal<engine::Dictionary> received_match_settings;
  engine::Signal<std::int64_t> received_challenge;
  engine::Signal<std::int64_t, engine::Dictionary, std::int64_t> received_replay_challenge;
  engine::Signal<> challenge_declined;
  engine::Signal<engine::Variant, engine::Variant> replay_challenge_declined;
  engine::Signal<> challenger_cancelled;
  engine::Signal<> replay_mods_loaded_received;
  engine::Signal<> quit_on_rematch;
  engine::Signal<engine::Dictionary> received_spectator_match_data;
  engine::Signal<> spectate_declined;
  // What the watched fighter sends, for the spectator's session: a side's clock, a side's lock-in, a
  // forfeit, the watched match's tick.
  engine::Signal<std::int64_t, double> sync_timer_request;
  engine::Signal<std::int64_t> player_turn_ready;
  engine::Signal<std::int64_t> player_forfeit;
  engine::Signal<std::int64_t> spectate_tick;
  // Chat: every accepted lobby line, silenced senders too (sender, line, scope, and the key of the
  // match record it belongs to, empty for the lobby record); an answer merged; a loading flag changed;
  // a mute or block changed; the member actions menu closed (its member).
  engine::Signal<std::int64_t, std::string, std::string, std::string> chat_message_received;
  engine::Signal<> chat_history_synced;
  engine::Signal<> chat_history_loading_changed;
  engine::Signal<std::int64_t> user_block_state_changed;
  engine::Signal<std::int64_t> lobby_user_popup_hidden;
  // A member was muted for sending lines faster than the chat takes them (after its mute's
  // user_block_state_changed).
  engine::Signal<std::int64_t> chat_flood_muted;

  Steam& steam() { return steam_; }
  LobbyHooks& hooks() { return hooks_; }

 private:
  enum class Asked { Nothing, Create, Join };

  void write_member_data(const std::string& key, const std::string& value);
  void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  void _user_left_lobby(std::int64_t steam_id);
  void fail_request(const std::string& reason);
  void leave_stray_lobby(std::int64_t lobby_id);
  void send_packet(std::int64_t target, const engine::Dictionary& packet);
  void take_settings(const engine::Dictionary& settings);
  std::optional<engine::Dictionary> read_lobby_settings();
  void take_incoming(std::int64_t sender, const std::string& type, const engine::Dictionary& data);
  void queue_challenge(std::int64_t sender, const std::string& type, const engine::Dictionary& data);
  void end_outgoing_unaccepted();
  void on_opponent_quit();
  void run_challenge_timers(std::int64_t elapsed_ms);
  void run_spectate_timers(std::int64_t elapsed_ms);
  // One-shot waits of the chat's requests, run every frame.
  void after_ms(std::int64_t ms, std::function<void()> fn) { chat_timers_.push_back({ms, std::move(fn)}); }
  void run_chat_timers(std::int64_t elapsed_ms);
  void lobby_history_attempt(std::int64_t gen, std::int64_t lobby, std::int64_t attempt);
  void match_history_attempt(std::int64_t gen, std::int64_t lobby, std::int64_t host, std::int64_t attempt);
  void set_loading(bool& flag, bool on);
  // Leaving: no answer is wanted any more, the loops and waits of the requests are inert, the menu
  // closes.
  void end_chat_requests();
  std::string member_status(std::int64_t steam_id) const;
  std::int64_t member_id_data(std::int64_t steam_id, const char* key) const;
  // The record a received line is filed in: nothing for the lobby record, else the match key (empty:
  // not recorded).
  std::optional<std::string> chat_target(std::int64_t sender, const std::string& scope,
                                         const std::string& carried);
  // A key the records may hold: two member ids in match key form.
  bool is_member_match_key(const std::string& key) const;
  // The match record of a key, made on first use within CHAT_MATCH_RECORDS_MAX.
  engine::Array& match_record(const std::string& match_key);
  engine::Dictionary history_answer() const;
  void take_history_answer(const engine::Variant& value);
  void take_match_history_answer(const engine::Variant& value);

  Steam& steam_;
  SteamKestro& kestro_;
  LobbyHooks hooks_;
  LobbyPacketLayer* packets_ = nullptr;
  // The store's packet layer, made at start unless one was set before.
  std::unique_ptr<SteamLobbyPackets> own_packets_;
  std::vector<std::pair<std::string, engine::ConnectionId>> connections_;
  std::vector<std::function<void()>> deferred_;
  // The request in flight: what was asked, for which lobby (a join), and how long it has waited.
  Asked asked_ = Asked::Nothing;
  std::int64_t asked_lobby_ = 0;
  std::int64_t asked_wait_ms_ = 0;
  // The lobby this process created, until its own entry arrives.
  std::int64_t created_lobby_ = 0;
  // A joiner's wait for the owner's settings by packet; negative when none.
  std::int64_t settings_wait_ms_ = -1;
  // The challenger whose challenge this side accepted, until its match starts: a cancel from it that
  // crossed the accept ends the match set up for it.
  std::int64_t accepted_from_ = 0;
  // The opponent and own side of the last match set up in this lobby, for a rematch.
  std::int64_t last_opponent_ = 0;
  std::int64_t last_side_ = 0;
  // Waits, negative when none: the opponent's replay characters, the spectate request's answer (with
  // the time to its next resend), and the spectators' update period (always running).
  std::int64_t replay_mods_wait_ms_ = -1;
  std::int64_t spectate_wait_ms_ = -1;
  std::int64_t spectate_resend_ms_ = 0;
  std::int64_t spectator_timer_ms_ = 0;
  // The lobby's own clock (the sum of the frames' elapsed time), for the answers' pace.
  std::int64_t clock_ms_ = 0;
  AnswerPacer spectate_answers_{SPECTATE_ANSWER_INTERVAL_MS};
  AnswerPacer history_answers_{CHAT_HISTORY_ANSWER_INTERVAL_MS};
  AnswerPacer match_history_answers_{CHAT_HISTORY_ANSWER_INTERVAL_MS};
  // When each listed spectator was let in, until its member data confirms the watch.
  std::map<std::int64_t, std::int64_t> unconfirmed_spectators_;
  // Each member's chat allowance: lines left and when it last grew (clock_ms_).
  struct ChatAllowance {
    std::int64_t lines = CHAT_FLOOD_BURST;
    std::int64_t since_ms = 0;
  };
  std::map<std::int64_t, ChatAllowance> chat_allowance_;
  // False (and the member muted) when the line is one too many.
  bool take_chat_allowance(std::int64_t sender);
  // Spectators whose data never came to say they watch are dropped.
  void drop_unconfirmed_spectators();
  bool started_ = false;
  struct ChatTimer {
    std::int64_t left_ms;
    std::function<void()> fn;
  };
  std::vector<ChatTimer> chat_timers_;
  bool _popup_open = false;
  std::int64_t _popup_target = 0;
};

}  // namespace store
