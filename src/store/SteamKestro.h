#pragma once
// Starts the store through Steam, keeps the user's store identity, pumps the store's events once a
// frame and records stats and achievements.
//
// Stats and achievements are loaded by the store after requestCurrentStats; a write before that would
// overwrite the stored totals with this run's counts. So every change made before the stats arrive
// waits here (increments summed per stat, achievements once each) and is applied when they arrive.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Signal.h"
#include "store/Steam.h"

namespace store {

// What the game tells the stats gates; the session and replay layers fill these in.
struct GameContext {
  std::function<bool()> multiplayer_active = [] { return false; };
  std::function<std::int64_t()> player_id = [] { return std::int64_t{1}; };
  std::function<bool()> replay_playing = [] { return false; };  // playback or an in-game replay
  std::function<bool()> current_match_in_replay = [] { return false; };
  std::function<bool()> spectating = [] { return false; };
  std::function<bool()> winws_detected = [] { return false; };
};

class SteamKestro {
 public:
  SteamKestro(Steam& steam, GameContext context = {});
  ~SteamKestro();

  // At start-up: one attempt unless the process check says otherwise.
  void start();
  void _initialize_steam();
  bool connect_steam();
  // Once a frame.
  void process_frame();

  void record_winner(std::int64_t winner);
  void unlock_achievement(const std::string& achievement_name);
  void incr_stat(const std::string& stat_name);
  void set_stat(const std::string& stat_name, const engine::Variant& value);
  void _on_current_stats_received(std::int64_t game_id, std::int64_t result, std::int64_t user_id);

  bool stats_loaded() const { return stats_loaded_; }

  bool STARTED = false;
  std::int64_t LAST_INIT_STATUS = 0;
  std::string LAST_INIT_VERBAL;
  std::int64_t APP_ID = 0;
  std::int64_t STEAM_ID = 0;
  std::string STEAM_NAME;
  bool WORKSHOP_ENABLED = true;

 private:
  void apply_waiting();

  Steam& steam_;
  GameContext context_;
  engine::ConnectionId stats_connection_ = engine::NO_CONNECTION;
  bool stats_loaded_ = false;
  // In the order the stats were first changed, which is the order they are written once loaded
  // ("num_matches" after the result's own stat, as when the stats are there).
  using WaitingStats = std::vector<std::pair<std::string, std::int64_t>>;
  static std::int64_t& waiting_entry(WaitingStats& stats, const std::string& name);
  WaitingStats waiting_increments_;
  WaitingStats waiting_sets_;
  std::vector<std::string> waiting_achievements_;
};

}  // namespace store
