/*
 * Brings the store session up and turns match results into stat and achievement writes, which are
 * held back until the stats have arrived. start or connect_steam leads to _initialize_steam, which
 * hooks the stats signal before asking for the stats. process_frame then pumps callbacks, and the
 * answer lands in _on_current_stats_received, which sets stats_loaded_ and has apply_waiting
 * replay what was held. record_winner therefore makes the same calls before and after loading;
 * stats_loaded_ decides whether they wait or write.
 */
#include "store/SteamKestro.h"

#include <algorithm>

#include "engine/Log.h"

namespace store {

namespace {
void log(const std::string& message) { engine::log_info("SteamKestro", message); }

// Text is quoted but not escaped, so the result is for the log and not for parsing. A record with
// status 1 and verbal ok gives {"status": 1, "verbal": "ok"}; values that are neither integer nor
// text show as a bare question mark.
std::string record_text(const Dictionary& record) {
  std::string out = "{";
  for (const auto& [k, v] : record.entries()) {
    if (out.size() > 1) out += ", ";
    out += "\"" + (k.is_string() ? k.as_string() : std::string("?")) + "\": ";
    out += v.is_int() ? std::to_string(v.as_int()) : v.is_string() ? "\"" + v.as_string() + "\"" : "?";
  }
  return out + "}";
}
}  // namespace

SteamKestro::SteamKestro(Steam& steam, GameContext context) : steam_(steam), context_(std::move(context)) {}

// The connected lambda captures this, so the connection must not outlive the object.
SteamKestro::~SteamKestro() {
  if (stats_connection_ != engine::NO_CONNECTION)
    steam_.signal("current_stats_received")->disconnect(stats_connection_);
}

void SteamKestro::start() {
  if (context_.winws_detected()) return;
  _initialize_steam();
}

// Can run more than once, since connect_steam retries through it. The connection check keeps a
// retry from adding a second handler, which would handle each answer twice.
void SteamKestro::_initialize_steam() {
  if (stats_connection_ == engine::NO_CONNECTION) {
    stats_connection_ = steam_.signal("current_stats_received")->connect([this](const Array& args) {
      if (args[0].is_int() && args[1].is_int() && args[2].is_int())
        _on_current_stats_received(args[0].as_int(), args[1].as_int(), args[2].as_int());
    });
  }
  // Set before the outcome is known and left set on failure, so an offline run still collects its
  // changes in the waiting lists and process_frame keeps pumping.
  STARTED = true;
  const Dictionary record = steam_.steamInit();
  log("Did steam initialize?: " + record_text(record));
  const Variant status = record.get("status", 0);
  const Variant verbal = record.get("verbal", "");
  // A missing or mistyped status reads as 0, which is a failure here because only 1 means success.
  LAST_INIT_STATUS = status.is_int() ? status.as_int() : 0;
  LAST_INIT_VERBAL = verbal.is_string() ? verbal.as_string() : "";
  if (LAST_INIT_STATUS != 1) log("Steam unavailable, continuing offline: " + LAST_INIT_VERBAL);
  APP_ID = steam_.getAppID();
  STEAM_ID = steam_.getSteamID();
  STEAM_NAME = steam_.getPersonaName();
  steam_.requestCurrentStats();
}

bool SteamKestro::connect_steam() {
  if (LAST_INIT_STATUS == 1) return true;
  _initialize_steam();
  return LAST_INIT_STATUS == 1;
}

void SteamKestro::process_frame() {
  if (STARTED) steam_.run_callbacks();
}

// Result 1 is success. A STEAM_ID of 0 means the own id is unknown, and then the answer is
// accepted whatever account it names.
void SteamKestro::_on_current_stats_received(std::int64_t, std::int64_t result, std::int64_t user_id) {
  // Another account's stats are not ours to write over.
  if (result != 1 || (STEAM_ID != 0 && user_id != STEAM_ID)) {
    log("could not retrieve stats from steam");
    return;
  }
  log("retrieved user stats");
  // Must be set before apply_waiting: set_stat would otherwise put each value back into the list
  // being replayed.
  stats_loaded_ = true;
  apply_waiting();
}

// A linear search over a vector keeps the order of first change. The reference is good only until
// the next insertion into the same list.
std::int64_t& SteamKestro::waiting_entry(WaitingStats& stats, const std::string& name) {
  for (auto& [stat, value] : stats)
    if (stat == name) return value;
  return stats.emplace_back(name, 0).second;
}

void SteamKestro::apply_waiting() {
  // Sets go first because set_stat dropped the increments made before them, so those left came
  // later. A set to 10 followed by two increments writes 10, then 12.
  for (const auto& [name, value] : waiting_sets_) set_stat(name, value);
  waiting_sets_.clear();
  const auto increments = std::move(waiting_increments_);
  waiting_increments_.clear();
  for (const auto& [name, count] : increments) {
    const Variant current = steam_._forward("getStatInt", Array{name}, std::int64_t{0});
    if (!current.is_int()) continue;
    set_stat(name, current.as_int() + count);
  }
  // Wins that waited for the stats still count towards the milestones.
  const bool won = std::any_of(increments.begin(), increments.end(),
                               [](const auto& entry) { return entry.first == "num_wins"; });
  if (won && !context_.replay_playing() && !context_.spectating()) {
    const std::int64_t wins = steam_.getStatInt("num_wins");
    // Queued directly instead of through unlock_achievement, so they go out in the loop below,
    // after those already waiting. At 50 wins both are queued.
    if (wins >= 10) waiting_achievements_.push_back("ACH_WIN_10_TIMES");
    if (wins >= 50) waiting_achievements_.push_back("ACH_WIN_50_TIMES");
  }
  const auto achievements = std::move(waiting_achievements_);
  waiting_achievements_.clear();
  for (const std::string& id : achievements) {
    steam_.setAchievement(id);
    steam_.storeStats();
  }
}

void SteamKestro::record_winner(std::int64_t winner) {
  if (!context_.multiplayer_active()) return;
  if (!STARTED) return;
  if (context_.replay_playing()) return;
  if (context_.spectating()) return;
  if (winner == 0) {
    log("draw game :|");
    incr_stat("num_draws");
    unlock_achievement("ACH_DRAW_GAME");
  } else if (winner == context_.player_id()) {
    log("you won!:)");
    incr_stat("num_wins");
    unlock_achievement("ACH_WIN_ONCE");
    // Before the stats load the win waits, so the total is not known yet; the milestones come with
    // the next win after loading.
    if (stats_loaded_) {
      const std::int64_t wins = steam_.getStatInt("num_wins");
      if (wins >= 10) unlock_achievement("ACH_WIN_10_TIMES");
      if (wins >= 50) unlock_achievement("ACH_WIN_50_TIMES");
    }
  } else {
    log("you lost! :(");
    incr_stat("num_losses");
    unlock_achievement("ACH_LOSE_ONCE");
  }
  // Counted for a draw, a win and a loss alike.
  incr_stat("num_matches");
}

void SteamKestro::incr_stat(const std::string& stat_name) {
  if (!STARTED) return;
  if (!stats_loaded_) {
    ++waiting_entry(waiting_increments_, stat_name);
    return;
  }
  const Variant current = steam_._forward("getStatInt", Array{stat_name}, std::int64_t{0});
  if (current.is_int()) set_stat(stat_name, current.as_int() + 1);
}

void SteamKestro::set_stat(const std::string& stat_name, const Variant& value) {
  if (!STARTED) return;
  if (!stats_loaded_) {
    if (value.is_int()) {
      // A set replaces what was counted before it: three increments and then a set to 5 leave 5,
      // and only later increments add to that.
      waiting_entry(waiting_sets_, stat_name) = value.as_int();
      std::erase_if(waiting_increments_, [&](const auto& entry) { return entry.first == stat_name; });
    }
    return;
  }
  log("setting stat " + stat_name + " to value " + (value.is_int() ? std::to_string(value.as_int()) : "?"));
  if (value.is_int()) steam_.setStatInt(stat_name, value.as_int());
  steam_.storeStats();
}

void SteamKestro::unlock_achievement(const std::string& achievement_name) {
  if (!STARTED) return;
  if (context_.replay_playing() || context_.current_match_in_replay()) return;
  if (context_.spectating()) return;
  log("unlocked achievement: " + achievement_name);
  if (!stats_loaded_) {
    if (std::find(waiting_achievements_.begin(), waiting_achievements_.end(), achievement_name) ==
        waiting_achievements_.end())
      waiting_achievements_.push_back(achievement_name);
    return;
  }
  steam_.setAchievement(achievement_name);
  steam_.storeStats();
}

}  // namespace store
