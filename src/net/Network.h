#pragma once
// The online session: who plays which side, the remote calls between the two machines and the
// commit-and-reveal exchange of every turn. One link carries the session; every call that arrives on
// it is checked for its name, its shape and its sender before it changes anything, and each refusal
// is logged ("Network: ...").
//
// Its code lies in the files beside this one, one part each:
//   Network.cpp            the session on a link, the catalogue of remote calls and their checks, the
//                          link's events
//   NetworkPlayers.cpp     registration (versions and mods must agree), the sides, the host's match data
//   NetworkTurns.cpp       the commit-and-reveal of every turn, the ticks and clocks, the turn's phases
//   NetworkMatch.cpp       character select, name colours, rematch, forfeit, emotes, chat, autosave,
//                          style saves and the start of a locked-in match
//   NetworkChars.cpp       custom fighters: each registration's packages and what both may play
//   NetworkResync.cpp      resynchronisation
//   NetworkRelay.cpp       relay rooms
//   NetworkWatching.cpp    watching a relay room's match and serving its spectators
//   NetworkChallenge.cpp   replay challenges
//   NetworkAfterMatch.cpp  keeping the room after a match
//   NetworkStore.cpp       the session over the store lobby

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ChatLimit.h"
#include "engine/Expected.h"
#include "engine/Signal.h"
#include "engine/Variant.h"
#include "net/Commitment.h"
#include "net/LargeMessage.h"
#include "net/Link.h"
#include "net/chars/CharAvailability.h"
#include "net/relay/RelaySocket.h"

namespace sim {
class Fighter;
class Game;
class ReplayManager;
struct EncodedReplay;
}  // namespace sim

namespace store {
class SteamLobby;
}

namespace net {

class RelayLink;
class StoreLink;
class SpectatorFeed;

inline constexpr std::int64_t DEFAULT_PORT = 52450;
inline constexpr int MAX_PEERS = 1;
inline constexpr std::size_t MAX_PLAYER_NAME_BYTES = 64;
// What both players are told when one registers under a name the session already holds.
inline constexpr std::string_view NAME_TAKEN_TEXT = "That name is already taken in this session. Choose another.";
// One chat line (or emote) on every link (engine/ChatLimit.h): the chat input refuses a longer line
// and every receiver refuses one too.
using engine::fits_chat_limit;
using engine::MAX_CHAT_MESSAGE_BYTES;
using engine::MAX_CHAT_MESSAGE_CHARS;
using engine::utf8_chars;
// Other texts a peer sends into a match: a style's name, a character's name.
inline constexpr std::size_t MAX_STYLE_NAME_BYTES = 64;
inline constexpr std::size_t MAX_CHARACTER_NAME_BYTES = 128;
// How long a resynchronisation waits for the peer: for its player's answer, then for each later step.
inline constexpr std::int64_t RESIM_ANSWER_TIMEOUT_MS = 30000;
inline constexpr std::int64_t RESIM_STEP_TIMEOUT_MS = 10000;
// How long the guest's character select waits for the host's match once both sides have chosen.
inline constexpr std::int64_t MATCH_DATA_TIMEOUT_MS = 10000;
// Relay rooms: names are cut to this many characters; chat histories keep this many lines; the room's
// record is asked for again this often.
inline constexpr std::size_t MAX_RELAY_NAME_CHARS = 32;
inline constexpr std::size_t MAX_CHAT_HISTORY = 200;
inline constexpr std::int64_t ROOM_INFO_INTERVAL_MS = 3000;
inline constexpr std::string_view RESYNC_ASK_LINE = "-- wants to resync.";
inline constexpr std::string_view RESYNC_DENY_LINE = "-- denied resync request.";
// Replay challenges: the reasons a challenge is declined with, and what the lobby screen shows for
// each (replay_challenge_decline_text fills in the detail).
inline constexpr std::string_view CHALLENGE_DECLINE_BUSY = "busy";
inline constexpr std::string_view CHALLENGE_DECLINE_VERSION = "version";
inline constexpr std::string_view CHALLENGE_DECLINE_MISSING_MODS = "missing_mods";
inline constexpr std::string_view CHALLENGE_BUSY_TEXT = "Opponent is busy right now.";
inline constexpr std::string_view CHALLENGE_VERSION_TEXT = "Opponent is on a different game version (%s).";
inline constexpr std::string_view CHALLENGE_MISSING_MODS_TEXT = "Opponent is missing required mods:\n";
inline constexpr std::string_view CHALLENGE_DECLINED_TEXT = "Replay challenge declined.";
// A challenge whose packed replay would not fit in one message of the link is not sent.
inline constexpr std::string_view CHALLENGE_TOO_LARGE_TEXT =
    "This replay is too large for a replay challenge (%s KiB packed, at most %s KiB).";
// A recorded match shorter than its replayed turns plus this margin is lengthened by
// CHALLENGE_EXTRA_LENGTH past its last tick, so that the players get to play after the playback.
inline constexpr std::int64_t CHALLENGE_LENGTH_MARGIN = 120;
inline constexpr std::int64_t CHALLENGE_EXTRA_LENGTH = 3600;
inline constexpr std::int64_t CHALLENGE_DEFAULT_LENGTH = 3000;
// What a spectator lacking the watched match's characters is told, before their display names.
inline constexpr std::string_view SPECTATE_MISSING_MODS_TEXT = "You're missing the mods for this match: ";
// What a player is told when the opponent's machine lacks a locked-in match's characters, before
// their display names; and when the host's match does not hold the own pick.
inline constexpr std::string_view OPPONENT_MISSING_MODS_TEXT =
    "Your opponent is missing the mods for this match: ";
// The third argument of match_mods_missing when the names are the mods by which a machine differs from
// the locked-in match (the text is then MODS_DIFFER_TEXT on both); at most this many, each capped.
inline constexpr std::string_view MATCH_MODS_DIFFER = "mods";
inline constexpr std::size_t MAX_MOD_DIFFERENCE_NAMES = 32;
inline constexpr std::size_t MAX_MOD_DIFFERENCE_BYTES = 192;
inline constexpr std::string_view PICK_MISMATCH_TEXT =
    "The host's match does not hold your pick. The match was not started.";

class Network {
 public:
  enum class Kind { Remote, RemoteSync };

  Network();
  ~Network();
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // ---- Session ----
  // Opens the session on a link: the host registers itself at once; the guest waits for the peer.
  void open_link(std::unique_ptr<Link> link, const std::string& new_player_name);
  Link* link() const { return peer_.get(); }
  // Opens the direct link as its host or as a guest: 0 on success, else the session stays closed and
  // game_error says why. The guest's connection completes later (connection_succeeded or _failed).
  // The player's name goes through the word filter.
  int host_game_direct(const std::string& new_player_name, std::int64_t port);
  int join_game_direct(const std::string& ip, std::int64_t port, const std::string& new_player_name);
  // How long the direct link waits for an answer from its peer.
  std::uint32_t direct_timeout_ms = 5000;
  // Polls the link (events and calls arrive here) and runs what waits on time.
  void update(std::int64_t elapsed_ms);
  void end_game();
  // Ends the session (a watch of a store match too). leave_steam_lobby also leaves the store lobby and
  // the store link; without it a session in a store lobby stays active as long as the lobby.
  void stop_multiplayer(bool leave_steam_lobby = false);

  bool multiplayer_active = false;
  bool direct_connect = false;
  // The store link carries the session (set by start_steam_mp, kept by the resets).
  bool steam = false;
  // The store lobby a store session runs in (set with the store link); it outlives every session.
  store::SteamLobby* steam_lobby = nullptr;
  std::int64_t player_id = 2;
  std::string player_name = "Me";
  // Side (1, 2) -> network id.
  std::map<std::int64_t, std::int64_t> network_ids;
  // Network id -> name, in order of registration.
  std::vector<std::pair<std::int64_t, std::string>> players;
  bool ids_synced = false;
  // The version this machine registers with: a text, or, once mods are on, the mod loader's record
  // (ModFingerprint's registration payload), which the other machine's must match (ModCheck.h).
  engine::Variant version;
  // The mods of this machine that change the simulation (sim/replay/ReplayMods.h): the host's match data
  // carries its own as "mods", and each machine checks that record against this one at the lock-in.
  engine::Array match_mods;
  // The running match, set by whoever builds it; the release of the simulation goes to it.
  sim::Game* game = nullptr;
  // The fighter of each side; the opponent's receives the revealed action.
  std::map<std::int64_t, sim::Fighter*> player_objects{{1, nullptr}, {2, nullptr}};
  // Set by the character select while it is open.
  bool character_select_open = false;
  // After the server's departure during a character select or a match: go back to the direct lobby.
  bool return_to_multiplayer = false;
  bool return_to_multiplayer_direct = false;

  // ---- Remote calls ----
  // Sends a call of the catalogue; a remotesync one also runs here, before this returns. False when
  // nothing went out (no session, a refused name, or a call too large for any link).
  bool rpc_(const std::string& function_name, const engine::Array& args = {});
  bool check_valid_rpc(const std::string& function_name) const;
  void _whitelist_rpc_method(const std::string& function_name);
  void _blacklist_rpc_method(const std::string& function_name);
  std::int64_t get_local_id() const;
  std::int64_t get_self_id() const { return get_local_id(); }
  bool is_host() const;
  static std::int64_t opponent_player_id(std::int64_t pid) { return pid == 1 ? 2 : 1; }
  std::int64_t get_sender_id() const { return sender_id_; }

  // ---- Players and sides ----
  // Chooses the sides on the host once both players are registered (waits up to 3 s).
  void assign_players();
  void unregister_player(std::int64_t id);
  std::vector<std::string> get_player_list() const;
  std::string pid_to_username(std::int64_t pid) const;
  const std::string* registered_name(std::int64_t id) const;

  // ---- Turns ----
  void submit_action(const std::string& action, const engine::Variant& data, const engine::Variant& extra);
  void reset_action_inputs();
  void sync_tick();
  void sync_timer(std::int64_t id, const engine::Variant& time);
  // Where the nonce comes from; tests replace it to play a failing source.
  std::function<std::string(std::size_t)> nonce_source = [](std::size_t n) { return generate_nonce(n); };

  struct ActionInput {
    engine::Variant action, data, extra;
    bool set = false;
  };
  std::map<std::int64_t, engine::Variant> ticks{{1, {}}, {2, {}}};
  bool turn_synced = false;
  bool can_open_action_buttons = true;
  std::map<std::int64_t, bool> turns_ready{{1, false}, {2, false}};
  std::map<std::int64_t, ActionInput> action_inputs{{1, {}}, {2, {}}};
  std::map<std::int64_t, std::string> commit_hashes{{1, ""}, {2, ""}};
  std::string commit_nonce;
  ActionInput commit_payload;
  bool commit_sent = false;
  bool reveal_sent = false;
  bool action_submitted = false;

  // ---- Match session: the app calls these and listens to the signals below ----
  // The host opens the character select on both machines (start_game); elsewhere only the rematch
  // flags and rematch_menu are cleared. Call once the sides are known (player_ids_synced).
  void begin_game();
  // The own side's pick in the character select: a record {"name": text} and a style record or null.
  // Both machines get character_selected. Once both sides have picked, the guest waits
  // MATCH_DATA_TIMEOUT_MS for the host's match (match_locked_in), else game_error.
  void select_character(const engine::Variant& character, const engine::Variant& style = {});
  // Sends the own name colour ("" for none) to both machines' player_name_colors.
  void send_name_color();
  // The post-match rematch button; the host restarts the character select once both sides asked.
  void request_rematch();
  // The own side gives up, on both machines. With opponent true (the opponent left during a match)
  // the opponent's side gives up on this machine only.
  void forfeit(bool opponent = false);
  // A line of the in-match chat, or an emote for the own fighter, from the own side.
  void send_chat(const std::string& message);
  void send_emote(const std::string& message);
  // Once per match (replay_saved): saves the replay under both names in the autosave folder, through
  // write_autosave when it is set. False when it was saved before, no replay manager is set, or the
  // file could not be written (written here).
  bool autosave_match_replay(const engine::Dictionary& match_data, const std::string& user1,
                             const std::string& user2);
  // Permission to save a fighter's style: the asker names the side that owns it; the owner answers.
  void request_style_save(std::int64_t target_player_id, const std::string& requester_name,
                          const std::string& style_name);
  void answer_style_save(std::int64_t target_player_id, std::int64_t requester_id,
                         const std::string& requester_name, bool allowed);
  // Colours are six hex digits "rrggbb": the side's sent colour, else the own chosen one for the own
  // side, else the side's default.
  std::string player_name_color(std::int64_t pid) const;
  std::string local_name_color() const { return name_color; }
  static bool is_name_color(const std::string& hex);

  // The player's chosen name colour ("" for none), set by the app from its options.
  std::string name_color;
  // The replays of this machine, set by the app; resynchronisation and the autosave use it.
  sim::ReplayManager* replay_manager = nullptr;
  // When set, the match's autosave is handed to it instead of being written here (the game writes it
  // off its frames).
  std::function<void(sim::EncodedReplay)> write_autosave;
  std::map<std::int64_t, bool> rematch_requested{{1, false}, {2, false}};
  // Set by the match interface while its post-match menu is up.
  bool rematch_menu = false;
  bool replay_saved = false;
  // The character select must open once the main scene can.
  bool pending_start = false;
  // Side -> colour the side sent ("" for none chosen).
  std::map<std::int64_t, std::string> player_name_colors;

  // ---- The start of a locked-in match (after the host's match data) ----
  // The mod loader's part: loads the match's characters that come from mods and gives the display
  // names of those this installation still lacks. Unset, the characters that are not installed
  // (has_character) are the lacking ones.
  std::function<std::vector<std::string>(const engine::Dictionary& match_data)> load_match_characters;
  // What this installation lacks to play a match: the mods by which a match that records its "mods"
  // differs from match_mods, then the display names of its "selected_characters" that are not installed.
  std::vector<std::string> missing_characters(const engine::Dictionary& match_data) const;
  // Each machine once the match is locked in: checks the match's "mods" against match_mods and loads
  // what it needs, then the guest tells the host it is ready (start_activated there); a machine whose
  // mods differ from the match's, or that lacks characters, tells both instead (match_refused on both,
  // and no start). Gives the differing mods or the names it lacks.
  std::vector<std::string> ready_locked_in_match(const engine::Dictionary& match_data);
  // The host's start press: the guest's match starts too (start_pressed there). Only once the guest
  // is ready.
  void press_start();
  // Host: the guest has loaded the locked-in match.
  engine::Signal<> start_activated;
  // Guest: the host pressed start.
  engine::Signal<> start_pressed;
  // The locked-in match will not start; the text says why.
  engine::Signal<std::string> match_refused;

  // ---- Custom fighters (net/chars) ----
  // The custom fighter registry of this machine, bound by the app or the headless tool.
  chars::CharLoaderHooks char_loader;
  // The connection admits custom fighters: the host's setting, which the other side adopts from its
  // registration.
  bool charloader_enabled = true;
  // The session runs over the store lobby; this side challenged there and so hosts.
  bool isSteamGame = false;
  bool steam_isHost = false;
  // Character packages of the first and the second registration of the connection (one of them is
  // this machine's own), checked and bounded; emptied when a connection opens.
  std::vector<std::string> player1_chars, player2_chars;
  // The store opponent's character packages, as its challenge or answer carried them.
  std::vector<std::string> steam_oppChars;
  // Whether the fighter may be picked and started here (chars::net_isCharacterAvailable over the
  // session's state); single_player: the character select plays a match on this machine only.
  bool net_isCharacterAvailable(const std::string& name, bool single_player = false) const;
  bool custom_characters_allowed(bool single_player = false) const;
  chars::AvailabilityState availability_state(bool single_player) const;
  // The display names of the match's picks that are not available online, each with whether this
  // machine lacks it (else only the other one does).
  std::vector<std::pair<std::string, bool>> unavailable_picks(const engine::Dictionary& match_data) const;

  // ---- Resynchronisation ----
  // The match interface's button: asks the opponent to resynchronise (resim_requested there). An
  // unanswered request lapses after RESIM_ANSWER_TIMEOUT_MS with game_error and resim_denied. While
  // the opponent's request waits here, asking agrees to it; requests that cross on the wire resolve to
  // side 1's, which side 2 agrees to without asking its player.
  void request_softlock_fix();
  // The prompt's answer to the opponent's request; ignored when no request is open.
  void answer_resim_request(bool answer);
  // Once both agreed, each machine's match is taken back (Game::undo, playback_requested) with the
  // replay manager's resim_tick at the common tick; the main scene rebuilds it from its match data
  // and calls this when the rebuild has ended.
  void undo_finished();
  // The tick both sides' recorded actions reach: the smaller of the two sides' highest, -1 when a
  // side has none.
  std::int64_t _last_common_replay_tick() const;
  // The asker's record checked against this machine's own: its shape, this side's actions in it
  // (each one this side recorded, unchanged) and the asker's actions that this side holds (each one
  // in it, unchanged). Gives the record to rebuild from: the asker's side and this side's actions at
  // the ticks the asker has, or the reason it is refused.
  engine::Expected<engine::Dictionary> merge_resim_record(const engine::Variant& replay) const;
  // A resynchronisation is under way here; with auto_, the match interface opens the next turn
  // whatever it believes, and clears both as it does.
  bool undo = false;
  bool auto_ = false;
  std::int64_t resim_target_tick = -1;
  engine::Variant p1_undo_action, p2_undo_action;

  // ---- Relay rooms ----
  // Hosts a room or joins one by code on the relay socket (its connection is opened by the caller):
  // 0 once the link is set up; the code arrives with match_code_received, a join's confirmation with
  // relay_match_joined. A refusal, a socket that never opens or a room that never comes is game_error
  // (the server's text, or "Connection failed.") and connection_failed.
  int host_game_relay(std::unique_ptr<RelaySocket> socket, const std::string& new_player_name,
                      bool is_public = true, const std::string& room_name = "");
  int join_game_relay(std::unique_ptr<RelaySocket> socket, const std::string& new_player_name,
                      const std::string& room_code);
  // The session's relay link, or null when the session is not on the relay.
  RelayLink* relay_link() const;

  // ---- The store link ----
  // Opens the session on a store lobby's link to the store opponent; the host registers itself at
  // once, the other side once the opponent's link answers.
  void start_steam_mp(std::unique_ptr<StoreLink> link, const std::string& new_player_name);
  // A replay challenge's sides are the lobby's, known on both machines before the link opens: taken
  // with the link, the opponent's first turn is heard however early it comes. False, and nothing
  // changed, unless side 1 and side 2 are this link's two accounts with this machine on own_side.
  bool take_store_sides(std::int64_t own_side, std::int64_t side1, std::int64_t side2);
  // The session's store link, or null when the session is not on the store.
  StoreLink* store_link() const;
  // The relay's socket is open (operations that need the server do nothing otherwise).
  bool relay_connected() const;
  void request_match_list();
  void request_player_count();
  void request_room_info(const std::string& room_code);
  void leave_match();
  void set_ready(bool ready);
  void request_ready_state();
  void clear_ready();
  void send_room_chat(const std::string& message);
  void send_relay_chat(const std::string& message);
  void publish_relay_match_settings(const engine::Dictionary& settings);
  // After a match: ends the match here but keeps the relay room (or the direct link's LAN session)
  // with both players, their names and colours and the other's ready flag; this side's own flag is
  // cleared. False (nothing changed) when there is no room to keep: the caller ends the session.
  bool leave_match_keep_room();
  // Appends {"name", "message", "color"} unless the message is empty, keeping the last MAX_CHAT_HISTORY.
  static void _record_relay_chat(engine::Array& history, const std::string& sender_name,
                                 const std::string& message, const std::string& name_color = "");
  // A call that only the server makes, as the relay link hands it on.
  void relay_server_call(const std::string& method, const engine::Array& args);
  // A colour for a name: the relay's record of it, else "".
  std::string relay_name_color(const std::string& name) const;

  bool multiplayer_host = false;
  std::int64_t relay_id = 0;
  std::string relay_room_code;
  engine::Dictionary relay_room_info;
  // User name -> six-digit colour, as the server reported it.
  std::map<std::string, std::string> relay_name_colors;
  engine::Array relay_room_chat_history;
  engine::Array relay_match_chat_history;
  engine::Dictionary relay_match_settings;
  bool relay_ready = false;
  bool peer_ready = false;
  // Network id -> ready, on the direct link.
  std::map<std::int64_t, bool> lan_ready;

  engine::Signal<std::string> match_code_received;
  engine::Signal<> relay_match_joined;
  engine::Signal<engine::Array> match_list_received;
  engine::Signal<std::int64_t> player_count_received;
  engine::Signal<engine::Variant> room_info_received;
  engine::Signal<std::string, std::string> opponent_left;
  engine::Signal<> ready_changed;
  engine::Signal<std::string, std::string> room_chat_received;
  engine::Signal<engine::Array> room_chat_history_received;
  engine::Signal<std::string, std::string> relay_chat_received;
  engine::Signal<engine::Dictionary> relay_match_settings_received;

  // ---- Relay spectating ----
  // Watches the room with this code on the relay socket; the match arrives with
  // received_spectator_match_data, its frames grow in relay_spectator_frames.
  int request_spectate(std::unique_ptr<RelaySocket> socket, const std::string& new_player_name,
                       const std::string& room_code);
  void end_spectate();
  // The players' side: the match is built (serves waiting spectators), and new frames to push.
  void notify_match_live();
  void push_spectator_updates();

  bool relay_spectating = false;
  bool relay_spectate_pending = false;
  bool match_live = false;
  // Players' side: spectator id -> served with the match.
  std::map<std::int64_t, bool> relay_spectators;
  // Spectator's side: the watched match's replay frames.
  engine::Dictionary relay_spectator_frames;

  engine::Signal<engine::Dictionary> received_spectator_match_data;
  engine::Signal<> spectator_frames_changed;
  engine::Signal<std::string> spectate_declined;
  engine::Signal<std::string> spectator_error;
  engine::Signal<std::string, std::string> room_closed;
  engine::Signal<bool> match_live_changed;
  engine::Signal<std::int64_t> spectator_forfeit;

  // ---- Replay challenges (a relay room or the direct link) ----
  // The challenger offers the replay's match data (the replay manager's frames go with it) to be
  // played from its end, this side playing `side`. Nothing happens during a match or spectating, for
  // a side other than 1 and 2, or without an opponent.
  void send_relay_replay_challenge(const engine::Dictionary& match_data, std::int64_t side);
  // The challenged side's answers: accepting starts the match on both sides (match_ready).
  void accept_relay_replay_challenge();
  void decline_relay_replay_challenge(const std::string& reason = "", const engine::Variant& detail = {});
  // The challenger withdraws its challenge (only while one is out).
  void cancel_relay_replay_challenge();
  // The other player's network id, 0 when there is none.
  std::int64_t relay_opponent_id() const;
  // Starts the challenge's match with both sides assigned: its frames are played back, then the
  // players take over.
  void assign_players_for_replay_challenge(const engine::Dictionary& replay_data);
  // What the lobby screen shows for a decline's reason and detail.
  static std::string replay_challenge_decline_text(const std::string& reason, const engine::Variant& detail);
  // Whether this installation has a character, and the name players see for it; the app sets these
  // from its character registry (otherwise the built-in fighters and scene paths count as installed).
  std::function<bool(const std::string&)> has_character;
  std::function<std::string(const std::string&)> character_display_name;

  // Challenger: the challenge sent and not answered yet; challenged: the one waiting for an answer.
  engine::Variant relay_replay_data;
  std::int64_t relay_replay_challenger_side = 0;
  std::int64_t relay_replay_side = 0;
  std::string relay_replay_challenger_name;
  bool relay_replay_challenge_pending = false;

  // (challenger name, match data with its frames, challenger's side)
  engine::Signal<std::string, engine::Dictionary, std::int64_t> relay_replay_challenge_received;
  // (reason, detail): see replay_challenge_decline_text.
  engine::Signal<std::string, engine::Variant> relay_replay_challenge_declined;
  engine::Signal<> relay_replay_challenge_cancelled;
  // A challenge's match is to be built from this match data.
  engine::Signal<engine::Dictionary> match_ready;
  // This side's challenge could not be sent (its text says why, for the player); nothing went out.
  engine::Signal<std::string> relay_replay_challenge_failed;

  // ---- Transport events (the link's handlers call these) ----
  void player_connected(std::int64_t id);
  void player_disconnected(std::int64_t id);
  void _connected_ok();
  void _connected_fail();
  void _server_disconnected();
  // A packet from the peer: decoded, checked and run.
  void receive_packet(std::int64_t sender, std::span<const std::uint8_t> packet);

  // ---- Signals ----
  engine::Signal<> player_list_changed;
  engine::Signal<> connection_failed;
  engine::Signal<> connection_succeeded;
  engine::Signal<std::string> game_error;
  engine::Signal<> player_turns_synced;
  engine::Signal<> force_open_action_buttons;
  engine::Signal<std::int64_t> player_turn_ready;
  engine::Signal<> turn_ready;
  engine::Signal<std::int64_t, engine::Variant> sync_timer_request;
  engine::Signal<> check_players_ready;
  engine::Signal<> player_ids_synced;
  engine::Signal<> player_disconnected_signal;
  engine::Signal<> multiplayer_stopped;
  // The opponent holds both actions: the match may simulate again.
  engine::Signal<> simulation_released;
  // The opponent's revealed action passed every check and went to its fighter.
  engine::Signal<std::int64_t, engine::Variant, engine::Variant, engine::Variant> opponent_action_received;
  // The host's match data, taken during the character select.
  engine::Signal<engine::Dictionary> match_locked_in;
  engine::Signal<> client_actionable, both_players_actionable, client_turn_end, both_players_turn_end;
  // The character select opens for an online match.
  engine::Signal<> start_game;
  // (side, character record, style record or null)
  engine::Signal<std::int64_t, engine::Variant, engine::Variant> character_selected;
  // (side, line): filtered for listed words already.
  engine::Signal<std::int64_t, std::string> chat_message_received;
  // (target side, requester id, requester name, style name)
  engine::Signal<std::int64_t, std::int64_t, std::string, std::string> style_save_request_received;
  // (target side, requester id, requester name, allowed)
  engine::Signal<std::int64_t, std::int64_t, std::string, bool> style_save_response_received;
  engine::Signal<> resim_requested;
  engine::Signal<> resim_denied;

 private:
  using Handler = void (Network::*)(const engine::Array& args);
  struct Method {
    Kind kind;
    std::size_t min_args;
    std::size_t max_args;
    Handler handler;
  };
  static const std::map<std::string, Method>& catalogue();
  void run_local(const std::string& name, const Method& method, const engine::Array& args);
  void refuse(const std::string& what) const;
  // Puts an encoded call on the link: whole when it fits a packet of the link, else in parts. False
  // (and logged) when it cannot go at all.
  bool send_packet(const engine::Bytes& packet, const std::string& name);
  void receive_message_part(const engine::Array& args);
  // Each sender's message in parts under way, and whether a reassembled call is running.
  std::map<std::int64_t, MessageAssembler> assemblers_;
  bool in_reassembled_ = false;
  bool from_wire() const;
  bool sender_is_opponent() const;
  // The network id of the session's server: HOST_ID, except on the store link (an account id).
  std::int64_t server_network_id() const;
  static std::int64_t wire_player_id(const engine::Variant& v) { return v.is_int() ? v.as_int() : 0; }

  void register_player(const engine::Array& args);
  // A registration's character packages, kept for its id (player1_chars and player2_chars follow the
  // order of registration); false (refused) when the record holds them in another shape or past the
  // bounds.
  bool take_char_lists(std::int64_t id, const engine::Variant& record);
  std::map<std::int64_t, std::vector<std::string>> char_lists_by_id_;
  void sync_player_chars();
  // Two registration records: the same server-side packages and base version, else game_error.
  bool mods_agree(const engine::Variant& their_record);
  // One machine registers with its version text, the other with a record: they play when the record
  // holds no server-side mod (character packages only decide which custom fighters are available)
  // and the base versions agree; else game_error.
  bool plain_machine_agrees(const engine::Variant& their_version);
  void sync_ids(const engine::Array& args);
  void test_relay(const engine::Array& args);
  void send_match_data(const engine::Array& args);
  void end_turn_simulation(const engine::Array& args);
  void multiplayer_commit_hash(const engine::Array& args);
  void send_action_reveal(const engine::Array& args);
  void opponent_received_action(const engine::Array& args);
  void opponent_tick(const engine::Array& args);
  void receive_player_timer(const engine::Array& args);
  void check_players_ready_call(const engine::Array& args);
  void check_opponent_sent_action(const engine::Array& args);
  void no_effect(const engine::Array& args);
  void client_actionable_call(const engine::Array& args);
  void client_turn_synced(const engine::Array& args);
  void client_turn_end_call(const engine::Array& args);
  void client_turn_end_synced(const engine::Array& args);
  void open_chara_select(const engine::Array& args);
  void sync_name_color(const engine::Array& args);
  void sync_character_selection(const engine::Array& args);
  void send_rematch_request(const engine::Array& args);
  void player_forfeit(const engine::Array& args);
  void player_emote(const engine::Array& args);
  void send_chat_message(const engine::Array& args);
  void receive_style_save_request(const engine::Array& args);
  void receive_style_save_response(const engine::Array& args);
  void go_button_activate(const engine::Array& args);
  void go_button_pressed(const engine::Array& args);
  void match_mods_missing(const engine::Array& args);
  // The guest's check of the host's match data: it holds this side's own pick on this side.
  bool match_holds_own_pick(const engine::Dictionary& match_data) const;
  void send_resim_request(const engine::Array& args);
  void deny_resim(const engine::Array& args);
  void multiplayer_resim(const engine::Array& args);
  void send_opponent_replay_for_resim(const engine::Array& args);
  void finalize_resim(const engine::Array& args);
  void receive_ready_state(const engine::Array& args);
  void receive_ready_request(const engine::Array& args);
  void receive_clear_ready(const engine::Array& args);
  void lan_set_ready(const engine::Array& args);
  void lan_clear_ready(const engine::Array& args);
  void receive_room_chat(const engine::Array& args);
  void receive_relay_match_settings(const engine::Array& args);
  void receive_room_info(const engine::Array& args);
  void receive_room_chat_history(const engine::Array& args);
  void spectate_request(const engine::Array& args);
  void spectate_accept(const engine::Array& args);
  void spectate_ended(const engine::Array& args);
  void spectator_replay_update(const engine::Array& args);
  void spectator_sync_timers(const engine::Array& args);
  void spectator_turn_ready(const engine::Array& args);
  void spectator_player_forfeit(const engine::Array& args);
  void match_started_for_spectators(const engine::Array& args);
  void match_ended_for_spectators(const engine::Array& args);
  void receive_room_chat_history_call(const engine::Array& args);
  void receive_relay_replay_challenge(const engine::Array& args);
  void receive_relay_replay_challenge_accepted(const engine::Array& args);
  void receive_relay_replay_challenge_declined(const engine::Array& args);
  void receive_relay_replay_challenge_cancelled(const engine::Array& args);
  void _send_replay_challenge_rpc(const std::string& function_name, const engine::Array& args = {});
  bool _assign_relay_replay_sides(std::int64_t side);
  void _clear_replay_challenge();
  void serve_spectators();
  void _push_to_relay_spectators(const std::string& function_name, const engine::Variant& arg);
  void _stop_relay_spectating();
  std::unique_ptr<SpectatorFeed> spectator_feed_;
  void relayed(const std::string& method, const engine::Array& args);
  int open_relay(std::unique_ptr<RelayLink> link, const std::string& name);
  void update_relay(std::int64_t elapsed_ms);
  void _reset_relay_room();
  std::int64_t room_info_wait_ms_ = ROOM_INFO_INTERVAL_MS;
  // A remotesync call with a side from the wire: the sender must be the opponent naming its own side.
  bool opponent_names_own_side(const std::string& name, std::int64_t pid);
  sim::ReplayManager* replays() const;
  void _reset_resim_state();
  void update_resim_wait(std::int64_t elapsed_ms);

  void _announce_turn_ready(std::int64_t id);
  void _try_send_reveal();
  void send_current_action_reveal();
  void _reset_commit_state();
  void _reset();
  void _reset_match_state();
  void finish_assign(std::int64_t checks_done);

  std::unique_ptr<Link> peer_;
  std::set<std::string> rpc_whitelist_;
  std::set<std::string> rpc_blacklist_;
  std::int64_t sender_id_ = 0;
  bool release_pending_ = false;
  // Emits a release the opponent sent, if one waits (update defers it by one call).
  void take_pending_release();
  // Running waits of assign_players: checks made and time to the next.
  struct AssignWait {
    std::int64_t pauses = 0;
    std::int64_t wait_ms = 100;
  };
  std::vector<AssignWait> assign_waits_;
  std::mt19937_64 shuffle_rng_;
  // This side's step of a resynchronisation, each waiting for the peer: it asked; it agreed and
  // waits for the asker's record; it sent its record and waits for the rebuild to be agreed.
  enum class Resim { Idle, Asking, Agreed, Sent };
  Resim resim_ = Resim::Idle;
  // The opponent asked and this side has not answered yet.
  bool resim_request_open_ = false;
  // Time left for the peer's next step of the resynchronisation.
  std::int64_t resim_wait_ms_ = 0;
  // The sides chosen in this character select, and the time left for the host's match once both
  // have (negative: no wait).
  std::set<std::int64_t> sides_chosen_;
  std::int64_t match_data_wait_ms_ = -1;
  void update_match_data_wait(std::int64_t elapsed_ms);
  // The own pick of this character select (nil until made), and the start of a locked-in match:
  // the match data taken and not started yet; the guest reported it ready (host) or this side
  // lacks characters.
  engine::Variant own_pick_;
  bool locked_in_ = false;
  // This machine has loaded and checked the locked-in match (the host starts only then).
  bool own_ready_ = false;
  bool guest_ready_ = false;
  bool lacks_characters_ = false;
};

}  // namespace net
