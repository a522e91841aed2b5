#pragma once
// The two turn clocks of a watched match and their rules, without widgets: the timer modes
// ("default": a fresh limit each turn, "none", "chess": a bank with a per-turn floor, "increment": a
// bank that grows each turn, with time debt after running out), the step at each turn start, time-outs,
// the synced time at the opponent's lock-in, the catch-up against wall time and the snapshot that
// replays carry. The UI layer owns one and draws it; offline matches never start it.
//
// Times are seconds. The wall clock is a function, so tests can hand it a fake one.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/screens/match/TurnClock.h"
#include "engine/Variant.h"

namespace app {

class TurnClocks {
 public:
  static constexpr double DEFAULT_TURN_TIME = 30.0;
  static constexpr double DEFAULT_MIN_TURN_TIME = 5.0;
  // Below this the catch-up leaves the clocks alone: they never gain time.
  static constexpr double CATCH_UP_MIN_SECONDS = 0.001;
  static constexpr double CATCH_UP_FLOOR_SECONDS = 0.0001;

  TurnClocks();

  std::string timer_mode = "default";
  // The mode keeps a bank across turns ("chess", "increment").
  bool chess_timer = false;
  double turn_time = DEFAULT_TURN_TIME;
  // The low-time threshold; in "chess" also the per-turn floor. Not reset between matches.
  double min_turn_time = DEFAULT_MIN_TURN_TIME;
  bool game_started = false;
  std::array<double, 2> debt{};
  std::array<bool, 2> just_ran_out{};
  // The low-time sound has played for the side.
  std::array<bool, 2> time_run_out{};
  bool received_synced_time = false;
  std::int64_t timer_last_ticks_usec = 0;
  std::function<std::int64_t()> wall_clock_usec;

  TurnClock& clock(std::int64_t side) { return clocks_[side == 2 ? 1 : 0]; }
  const TurnClock& clock(std::int64_t side) const { return clocks_[side == 2 ? 1 : 0]; }

  // turn_time and both clocks' wait times; the clocks are not started.
  void set_turn_time(double time, bool minutes = false);
  // The length a match's settings give the clocks, set before the match is bound.
  void set_up_from(const engine::Dictionary& match_data);
  // The clock part of binding a match.
  void init(const engine::Dictionary& match_data, bool keep_clock);
  // The step at each turn start of a watched match, then both clocks unpaused (unless "none").
  void step_turn(const engine::Dictionary& match_data);
  void apply_increment(std::int64_t side, const engine::Dictionary& match_data);
  // A side's clock ran out. True when the side's panel must lock in: only the own side's.
  bool on_timeout(std::int64_t side, bool own_side, const engine::Dictionary& match_data);
  // The opponent's time at its lock-in; false when it was ignored.
  bool on_sync_timer_request(std::int64_t side, double time);
  // Takes from every running clock the wall time the last frame took beyond delta.
  void catch_up(double delta);
  void pause_both();
  void unpause_both();
  void stop_both();

  std::optional<engine::Dictionary> get_chess_timer_state() const;
  void restore_chess_timer_state(const engine::Dictionary& state, const engine::Dictionary* match_data);

  // The fill of a running side's bar, 0 to 1.
  double bar_value(std::int64_t side) const;
  // "MM:SS", or "HH:MM:SS" from an hour on.
  static std::string time_convert(std::int64_t time_in_sec);

 private:
  std::array<TurnClock, 2> clocks_{};
};

}  // namespace app
