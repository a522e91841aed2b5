/*
 * Keeps the two sides' turn clocks for one match under the timer modes none, default, chess and
 * increment. The length is set first through set_up_from or set_turn_time, init then fixes the
 * mode and clears the debts, and step_turn arms both clocks as a turn opens. The mode decides what
 * carries over between turns: default refills, chess keeps the bank above a minimum, and increment
 * adds time and collects debt. Timeouts, a peer's reported time and a restored state all rewrite
 * the same clocks, debts and flags.
 */
#include "app/screens/match/TurnClocks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/screens/menus/MatchControls.h"

namespace app {

namespace {

// A key that holds nil counts as missing, so both cases give the fallback.
double real_of(const engine::Dictionary& data, const char* key, double fallback) {
  const engine::Variant* value = data.find(key);
  return value && !value->is_nil() ? value->to_real(fallback) : fallback;
}

// Steady time, so a change to the system's date or time can't move the clocks.
std::int64_t steady_usec() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TurnClocks::TurnClocks() : wall_clock_usec(steady_usec) {}

void TurnClocks::set_turn_time(double time, bool minutes) {
  turn_time = MatchControls::turn_time_seconds(time, minutes);
  for (TurnClock& c : clocks_) c.wait_time = turn_time;
}

void TurnClocks::set_up_from(const engine::Dictionary& data) {
  const std::string mode = data.get("timer_mode", "default").to_display_string();
  if (mode == "none") return;
  if (mode == "increment") {
    double bank =
        std::max(real_of(data, "increment_starting_time", 60.0), real_of(data, "increment_per_turn", 10.0));
    const double cap = real_of(data, "increment_max_time", 0.0);
    // The cap is in minutes while the bank is in seconds: a cap of 2 limits a bank of 150 to 120.
    if (cap > 0.0) bank = std::min(bank, cap * 60.0);
    set_turn_time(bank);
    return;
  }
  // Chess lengths are given in minutes, so the current turn_time, held in seconds, is divided by
  // 60 before it serves as the fallback.
  set_turn_time(real_of(data, "turn_time", mode == "chess" ? turn_time / 60.0 : turn_time), mode == "chess");
}

void TurnClocks::init(const engine::Dictionary& data, bool keep_clock) {
  // With the clock kept, step_turn skips its first-turn branch and carries on from the time left.
  game_started = keep_clock;
  const engine::Variant mode = data.get("timer_mode", "default");
  timer_mode = mode.is_string() ? mode.as_string() : "default";
  chess_timer = timer_mode == "chess" || timer_mode == "increment";
  debt = {};
  just_ran_out = {};
  time_run_out = {};
}

void TurnClocks::step_turn(const engine::Dictionary& data) {
  if (timer_mode == "none") return;
  if (!game_started) {
    if (timer_mode == "chess") min_turn_time = real_of(data, "turn_min_length", min_turn_time);
    if (timer_mode == "increment") min_turn_time = real_of(data, "increment_per_turn", 0.0);
    for (TurnClock& c : clocks_) c.start();
    game_started = true;
  } else if (timer_mode == "default") {
    for (TurnClock& c : clocks_) c.start(turn_time);
  } else if (timer_mode == "increment") {
    apply_increment(1, data);
    apply_increment(2, data);
    time_run_out = {};
  } else {
    // With 3 seconds left and a minimum of 5, the turn starts at 5; a bank of 40 is untouched.
    for (TurnClock& c : clocks_)
      if (c.time_left() < min_turn_time) c.start(min_turn_time);
  }
  unpause_both();
}

void TurnClocks::apply_increment(std::int64_t side, const engine::Dictionary& data) {
  const std::size_t i = side == 2 ? 1 : 0;
  const double inc = real_of(data, "increment_per_turn", 0.0);
  double bank = clocks_[i].time_left();
  // Debt is paid from the time left before the increment is added. With an increment of 10 and a
  // debt of 10, a bank of 25 pays it off and becomes 15 + 10 = 25; a bank of 4 leaves a debt of 6,
  // and the turn gets just 10. After a timeout nothing is paid that turn, as the time left was
  // itself borrowed.
  if (!just_ran_out[i] && debt[i] > 0.0) {
    const double paid = std::min(bank, debt[i]);
    debt[i] -= paid;
    bank -= paid;
  }
  just_ran_out[i] = false;
  bank = debt[i] > 0.0 ? inc : bank + inc;
  const double cap_minutes = real_of(data, "increment_max_time", 0.0);
  if (cap_minutes > 0.0) bank = std::min(bank, cap_minutes * 60.0);
  clocks_[i].start(bank);
}

bool TurnClocks::on_timeout(std::int64_t side, bool own_side, const engine::Dictionary& data) {
  TurnClock& c = clock(side);
  if (timer_mode == "increment") {
    const std::size_t i = side == 2 ? 1 : 0;
    const double inc = real_of(data, "increment_per_turn", 0.0);
    debt[i] += inc;
    just_ran_out[i] = true;
    c.start(inc);
    return own_side;
  }
  // Outside increment mode the other side's timeout changes nothing here; its clock stays stopped.
  if (!own_side) return false;
  c.wait_time = min_turn_time;
  c.start();
  // Held at the minimum until step_turn unpauses both clocks for the next turn.
  c.paused = true;
  return true;
}

bool TurnClocks::on_sync_timer_request(std::int64_t side, double time) {
  if (!chess_timer || (side != 1 && side != 2)) return false;
  TurnClock& c = clock(side);
  c.start(time);
  c.paused = true;
  received_synced_time = true;
  return true;
}

void TurnClocks::catch_up(double delta) {
  const std::int64_t now = wall_clock_usec();
  if (timer_last_ticks_usec == 0) {
    timer_last_ticks_usec = now;
    return;
  }
  const double real = static_cast<double>(now - timer_last_ticks_usec) / 1'000'000.0;
  // Updated before the threshold test, so small gaps are dropped and don't add up over frames.
  timer_last_ticks_usec = now;
  const double extra = real - delta;
  if (extra < CATCH_UP_MIN_SECONDS) return;
  for (TurnClock& c : clocks_) {
    if (c.paused || c.stopped()) continue;
    const double wait = c.wait_time;
    c.start(std::max(c.time_left() - extra, CATCH_UP_FLOOR_SECONDS));
    // start made the shortened time the wait time; the old one is put back because bar_value
    // divides by it in increment mode.
    c.wait_time = wait;
  }
}

void TurnClocks::pause_both() {
  for (TurnClock& c : clocks_) c.paused = true;
}

void TurnClocks::unpause_both() {
  for (TurnClock& c : clocks_) c.paused = false;
}

void TurnClocks::stop_both() {
  for (TurnClock& c : clocks_) c.stop();
}

std::optional<engine::Dictionary> TurnClocks::get_chess_timer_state() const {
  if (!chess_timer) return std::nullopt;
  return engine::Dictionary{{"p1_time_left", clocks_[0].time_left()},
                            {"p2_time_left", clocks_[1].time_left()},
                            {"turn_time", turn_time},
                            {"p1_debt", debt[0]},
                            {"p2_debt", debt[1]},
                            {"p1_just_ran_out", just_ran_out[0]},
                            {"p2_just_ran_out", just_ran_out[1]}};
}

void TurnClocks::restore_chess_timer_state(const engine::Dictionary& state, const engine::Dictionary* data) {
  if (state.empty() || !chess_timer) return;
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::string prefix = side == 1 ? "p1_" : "p2_";
    const std::size_t i = static_cast<std::size_t>(side - 1);
    if (const engine::Variant* left = state.find(prefix + "time_left")) {
      clocks_[i].start(left->to_real());
      clocks_[i].paused = true;
    }
    debt[i] = state.get(prefix + "debt", 0.0).to_real();
    just_ran_out[i] = state.get(prefix + "just_ran_out", false).to_bool();
  }
  // Without this the next step_turn would refill both clocks. As that also skips the branch that
  // reads the minimum, it is read below.
  game_started = true;
  if (!data) return;
  if (timer_mode == "chess") min_turn_time = real_of(*data, "turn_min_length", min_turn_time);
  if (timer_mode == "increment") min_turn_time = real_of(*data, "increment_per_turn", 0.0);
}

double TurnClocks::bar_value(std::int64_t side) const {
  const TurnClock& c = clock(side);
  // An increment bank changes every turn, so its bar is measured against the time it last started
  // with.
  const double denominator = timer_mode == "increment" ? c.wait_time : turn_time;
  return denominator > 0.0 ? std::clamp(c.time_left() / denominator, 0.0, 1.0) : 1.0;
}

// Negative times read as zero; 125 gives "02:05" and 3725 gives "01:02:05".
std::string TurnClocks::time_convert(std::int64_t time_in_sec) {
  const std::int64_t t = std::max<std::int64_t>(0, time_in_sec);
  const long long seconds = t % 60;
  const long long minutes = (t / 60) % 60;
  const long long hours = (t / 60) / 60;
  char text[32];
  if (hours >= 1)
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, seconds);
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, seconds);
  return text;
}

}  // namespace app
