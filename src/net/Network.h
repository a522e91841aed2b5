#pragma once
// The online session: who plays which side, the remote calls between the two machines and the
// commit-and-reveal exchange of every turn. One link carries the session; every call that arrives on
// it is checked for its name, its shape and its sender before it changes anything, and each refusal
// is logged ("Network: ...").

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "net/Commitment.h"
#include "net/Link.h"

namespace sim {
class Fighter;
class Game;
}  // namespace sim

namespace net {

inline constexpr std::int64_t DEFAULT_PORT = 52450;
inline constexpr int MAX_PEERS = 1;
inline constexpr std::size_t MAX_PLAYER_NAME_BYTES = 64;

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
  int host_game_direct(const std::string& new_player_name, std::int64_t port);
  int join_game_direct(const std::string& ip, std::int64_t port, const std::string& new_player_name);
  // How long the direct link waits for an answer from its peer.
  std::uint32_t direct_timeout_ms = 5000;
  // Polls the link (events and calls arrive here) and runs what waits on time.
  void update(std::int64_t elapsed_ms);
  void end_game();
  void stop_multiplayer();

  bool multiplayer_active = false;
  bool direct_connect = false;
  std::int64_t player_id = 2;
  std::string player_name = "Me";
  // Side (1, 2) -> network id.
  std::map<std::int64_t, std::int64_t> network_ids;
  // Network id -> name, in order of registration.
  std::vector<std::pair<std::int64_t, std::string>> players;
  bool ids_synced = false;
  // The version this machine registers with: a text, or a record once mods are on.
  engine::Variant version;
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
  // Sends a call of the catalogue; a remotesync one also runs here, before this returns.
  void rpc_(const std::string& function_name, const engine::Array& args = {});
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
  bool from_wire() const;
  bool sender_is_opponent() const;
  static std::int64_t wire_player_id(const engine::Variant& v) { return v.is_int() ? v.as_int() : 0; }

  void register_player(const engine::Array& args);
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
};

}  // namespace net
