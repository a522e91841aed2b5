// The turn clocks' rules: the increment step with and without a cap, time debt and its repayment,
// the chess floor, the default mode's re-arm, the synced time, the catch-up against a fake wall clock,
// the clock text, and the snapshot replays carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/screens/match/TurnClocks.h"

namespace app {
namespace {

// Seconds per turn, but minutes for the cap: 0.5 caps the bank at 30 s, and 0 means no cap. No
// starting time is set here, so a test that wants one adds increment_starting_time itself.
engine::Dictionary increment_match(double per_turn, double max_minutes) {
  return engine::Dictionary{
      {"timer_mode", "increment"}, {"increment_per_turn", per_turn}, {"increment_max_time", max_minutes}};
}

// A watched match's clocks after their first turn step.
TurnClocks started(const engine::Dictionary& data) {
  TurnClocks clocks;
  clocks.set_up_from(data);
  clocks.init(data, false);
  // This first step is what starts the clocks. In mode "none" they stay stopped even after it.
  clocks.step_turn(data);
  return clocks;
}

// The side locks in with `left` seconds on its clock (its own run-down, or the synced value).
void lock_in_at(TurnClocks& clocks, std::int64_t side, double left) {
  // What is left on the paused clock is the bank that the next step_turn works from, so a test
  // calls this right before stepping to choose that turn's starting value.
  TurnClock& c = clocks.clock(side);
  c.start(left);
  c.paused = true;
}

// The bank is the time left plus the increment, cut to the cap: 25 + 10 = 35 stays whole under 60
// s but becomes 30 under half a minute.
TEST(TurnClocksTest, TheIncrementStepAddsToTheBankUpToTheCap) {
  struct Case {
    const char* what;
    double per_turn;
    double max_minutes;
    double left_at_lock_in;
    double next_turn;
  };
  const Case cases[] = {
      {"no cap", 10.0, 0.0, 25.0, 35.0},
      {"a cap of half a minute", 10.0, 0.5, 25.0, 30.0},
      {"under the cap", 10.0, 1.0, 25.0, 35.0},
      {"no increment", 0.0, 0.0, 25.0, 25.0},
  };
  for (const Case& c : cases) {
    engine::Dictionary data = increment_match(c.per_turn, c.max_minutes);
    // The starting time does not enter the expected values, because lock_in_at replaces what is
    // left before the second step.
    data.set("increment_starting_time", 60);
    TurnClocks clocks = started(data);
    lock_in_at(clocks, 1, c.left_at_lock_in);
    clocks.step_turn(data);
    EXPECT_DOUBLE_EQ(clocks.clock(1).time_left(), c.next_turn) << c.what;
    // This turn's bank is the bar's full length.
    EXPECT_DOUBLE_EQ(clocks.clock(1).wait_time, c.next_turn) << c.what;
    // lock_in_at left the clock paused, so this shows that step_turn sets it running again.
    EXPECT_FALSE(clocks.clock(1).paused) << c.what;
  }
}

// A time-out costs a debt of one increment, 10 s. From the second turn step after it, the time
// left pays first and only the rest is banked with the new increment: 14 left pays 10, keeps 4,
// and 4 + 10 gives 14. With 7 left, all of it goes to the debt, 3 is still owed and the bank is
// the bare increment.
TEST(TurnClocksTest, RunningOutInIncrementOwesOneIncrementPaidFromTheLaterBanks) {
  struct Case {
    const char* what;
    double left_two_turns_later;
    double debt_after;
    double bank_after;
  };
  // Run out, one turn with no payment and no growth (bank 10), then lock in with this much left.
  const Case cases[] = {
      {"7 s pay the debt down to 3", 7.0, 3.0, 10.0},
      {"14 s pay it off and keep 4", 14.0, 0.0, 14.0},
      {"exactly the debt", 10.0, 0.0, 10.0},
  };
  const engine::Dictionary data = increment_match(10.0, 0.0);
  for (const Case& c : cases) {
    TurnClocks clocks = started(data);
    TurnClock& own = clocks.clock(1);
    ASSERT_TRUE(own.advance(own.time_left()));
    // The own side's panel locks in; the clock keeps running with one increment.
    EXPECT_TRUE(clocks.on_timeout(1, true, data)) << c.what;
    EXPECT_DOUBLE_EQ(clocks.debt[0], 10.0) << c.what;
    // This flag marks the turn of the time-out; the step that follows it takes no payment.
    EXPECT_TRUE(clocks.just_ran_out[0]) << c.what;
    EXPECT_DOUBLE_EQ(own.time_left(), 10.0) << c.what;
    EXPECT_FALSE(own.paused) << c.what;

    // The 4 s left here neither reduce the debt nor carry over: the next bank is 10, not 14.
    lock_in_at(clocks, 1, 4.0);
    clocks.step_turn(data);
    EXPECT_DOUBLE_EQ(clocks.debt[0], 10.0) << c.what << ": no payment the turn after running out";
    EXPECT_DOUBLE_EQ(own.time_left(), 10.0) << c.what << ": no growth while in debt";

    lock_in_at(clocks, 1, c.left_two_turns_later);
    clocks.step_turn(data);
    EXPECT_DOUBLE_EQ(clocks.debt[0], c.debt_after) << c.what;
    EXPECT_DOUBLE_EQ(own.time_left(), c.bank_after) << c.what;
  }
}

// The second argument tells whether the side is played here. The debt is booked and the clock
// restarted either way, but the result is true only for the own side, whose panel has to lock in.
// Debts are indexed from 0, so side 2 is debt[1].
TEST(TurnClocksTest, TheOpponentsTimeOutIsCountedInIncrementButNotLockedInHere) {
  const engine::Dictionary data = increment_match(10.0, 0.0);
  TurnClocks clocks = started(data);
  ASSERT_TRUE(clocks.clock(2).advance(1000.0));
  EXPECT_FALSE(clocks.on_timeout(2, false, data));
  EXPECT_DOUBLE_EQ(clocks.debt[1], 10.0);
  EXPECT_DOUBLE_EQ(clocks.clock(2).time_left(), 10.0);
}

// Nothing is added per turn in chess; the next turn gets the larger of the time left and the
// floor, so 8 becomes 15 while 40 stays 40.
TEST(TurnClocksTest, ChessKeepsTheBankAndTopsAShortOneUpToTheMinimumTurn) {
  struct Case {
    const char* what;
    double left_at_lock_in;
    double next_turn;
  };
  const Case cases[] = {
      {"below the floor", 8.0, 15.0},
      {"above the floor", 40.0, 40.0},
      {"at the floor", 15.0, 15.0},
  };
  const engine::Dictionary data{{"timer_mode", "chess"}, {"turn_time", 1}, {"turn_min_length", 15}};
  for (const Case& c : cases) {
    TurnClocks clocks = started(data);
    // turn_time counts minutes in chess: the whole bank.
    EXPECT_DOUBLE_EQ(clocks.turn_time, 60.0) << c.what;
    EXPECT_DOUBLE_EQ(clocks.min_turn_time, 15.0) << c.what;
    lock_in_at(clocks, 1, c.left_at_lock_in);
    clocks.step_turn(data);
    EXPECT_DOUBLE_EQ(clocks.clock(1).time_left(), c.next_turn) << c.what;
  }
}

TEST(TurnClocksTest, DefaultStartsEveryTurnFullAndReArmsTheOwnClockAtTheMinimumAfterATimeOut) {
  const engine::Dictionary data{{"timer_mode", "default"}, {"turn_time", 30}};
  TurnClocks clocks = started(data);
  lock_in_at(clocks, 1, 12.0);
  clocks.step_turn(data);
  EXPECT_DOUBLE_EQ(clocks.clock(1).time_left(), 30.0);

  // The step refilled the clock to 30, so advancing by 30 empties it exactly, which already counts
  // as running out.
  ASSERT_TRUE(clocks.clock(1).advance(30.0));
  EXPECT_TRUE(clocks.on_timeout(1, true, data));
  EXPECT_DOUBLE_EQ(clocks.clock(1).time_left(), TurnClocks::DEFAULT_MIN_TURN_TIME);
  // Unlike in increment mode, the re-armed clock waits instead of running on.
  EXPECT_TRUE(clocks.clock(1).paused);
  // The other side's time-out changes nothing here.
  ASSERT_TRUE(clocks.clock(2).advance(30.0));
  EXPECT_FALSE(clocks.on_timeout(2, false, data));
  EXPECT_DOUBLE_EQ(clocks.clock(2).time_left(), 0.0);
}

// The result tells whether the synced time was taken. It is refused in the modes "none" and
// "default", and for a side other than 1 or 2.
TEST(TurnClocksTest, NoneNeverStartsAndSyncedTimesCountOnlyWithABank) {
  const engine::Dictionary none{{"timer_mode", "none"}};
  TurnClocks idle = started(none);
  EXPECT_TRUE(idle.clock(1).stopped());
  EXPECT_FALSE(idle.on_sync_timer_request(1, 12.0));

  const engine::Dictionary chess{{"timer_mode", "chess"}, {"turn_time", 1}};
  TurnClocks clocks = started(chess);
  EXPECT_FALSE(clocks.on_sync_timer_request(3, 12.0));
  ASSERT_TRUE(clocks.on_sync_timer_request(2, 12.5));
  EXPECT_DOUBLE_EQ(clocks.clock(2).time_left(), 12.5);
  // A synced time also stops that side's clock, just as a lock-in does.
  EXPECT_TRUE(clocks.clock(2).paused);
  EXPECT_TRUE(clocks.received_synced_time);
  TurnClocks plain = started(engine::Dictionary{{"timer_mode", "default"}});
  EXPECT_FALSE(plain.on_sync_timer_request(2, 12.5));
}

// Only the wall time beyond the reported delta is taken off: 0.100 - 0.016 = 0.084 s. A negative
// difference is ignored, and a difference larger than the time left stops at the floor, so
// catching up alone never runs a clock out.
TEST(TurnClocksTest, ASlowFrameTakesItsExtraWallTimeFromEveryRunningClockOnly) {
  struct Case {
    const char* what;
    std::int64_t wall_usec;
    double delta;
    double running_after;
  };
  const Case cases[] = {
      {"100 ms wall against 16 ms", 100'000, 0.016, 30.0 - 0.084},
      {"a frame on time", 16'000, 0.016, 30.0},
      {"a frame shorter than reported: no time gained", 5'000, 0.016, 30.0},
      {"more extra than is left", 31'000'000, 0.016, TurnClocks::CATCH_UP_FLOOR_SECONDS},
  };
  for (const Case& c : cases) {
    std::int64_t now = 5'000'000;
    TurnClocks clocks = started(engine::Dictionary{{"timer_mode", "default"}, {"turn_time", 30}});
    // The lambda holds now by reference, so raising now below moves the wall clock between the two
    // catch_up calls.
    clocks.wall_clock_usec = [&now] { return now; };
    clocks.clock(2).paused = true;
    clocks.catch_up(c.delta);  // the first reading only
    EXPECT_DOUBLE_EQ(clocks.clock(1).time_left(), 30.0) << c.what;
    now += c.wall_usec;
    clocks.catch_up(c.delta);
    EXPECT_NEAR(clocks.clock(1).time_left(), c.running_after, 1e-9) << c.what;
    // The full length stays 30, so only the time left shrinks.
    EXPECT_DOUBLE_EQ(clocks.clock(1).wait_time, 30.0) << c.what;
    EXPECT_DOUBLE_EQ(clocks.clock(2).time_left(), 30.0) << c.what;
  }
}

// 3599 is the last value without an hours field; 3725 is 1 h, 2 min and 5 s.
TEST(TurnClocksTest, ClockTextsShowMinutesAndSecondsAndHoursFromAnHourOn) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "00:00"}, {59, "00:59"}, {75, "01:15"}, {3599, "59:59"}, {3600, "01:00:00"}, {3725, "01:02:05"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TurnClocks::time_convert(seconds), text) << seconds;
}

TEST(TurnClocksTest, TheSnapshotRestoresWhatItHasAndOnlyWithABank) {
  const engine::Dictionary data = increment_match(10.0, 0.0);
  TurnClocks clocks = started(data);
  // A debt other than 0 is needed here, since a restore that dropped it would otherwise go
  // unnoticed.
  clocks.debt[1] = 4.2;
  const std::optional<engine::Dictionary> state = clocks.get_chess_timer_state();
  ASSERT_TRUE(state);
  // The count is pinned, so adding or removing a snapshot entry means changing it here too.
  EXPECT_EQ(state->size(), 7u);

  TurnClocks restored;
  // No turn is stepped on this object, so the started state checked below comes from the restore.
  restored.init(data, false);
  restored.restore_chess_timer_state(*state, &data);
  EXPECT_TRUE(restored.game_started);
  EXPECT_DOUBLE_EQ(restored.debt[1], 4.2);
  EXPECT_DOUBLE_EQ(restored.clock(1).time_left(), clocks.clock(1).time_left());
  EXPECT_TRUE(restored.clock(1).paused);
  EXPECT_DOUBLE_EQ(restored.min_turn_time, 10.0);

  // An older replay without debts restores them as 0.
  TurnClocks older;
  older.init(data, false);
  older.restore_chess_timer_state(engine::Dictionary{{"p1_time_left", 20.0}}, &data);
  EXPECT_DOUBLE_EQ(older.clock(1).time_left(), 20.0);
  EXPECT_DOUBLE_EQ(older.debt[0], 0.0);
  EXPECT_DOUBLE_EQ(older.debt[1], 0.0);
  // The state has no time for side 2, so its clock is not started.
  EXPECT_TRUE(older.clock(2).stopped());

  TurnClocks plain;
  plain.init(engine::Dictionary{{"timer_mode", "default"}}, false);
  // Default mode keeps no bank: there is no snapshot to take, and restoring a filled one leaves
  // the match unstarted.
  EXPECT_FALSE(plain.get_chess_timer_state());
  plain.restore_chess_timer_state(*state, nullptr);
  EXPECT_FALSE(plain.game_started);
}

}  // namespace
}  // namespace app
