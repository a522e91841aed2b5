/*
 * Drives a fighter's super meter, burst meter, air options, feints, sadness penalty, nudge and
 * forfeit directly through its fields and methods, without a match loop around it. A test writes
 * the fields a rule depends on, calls one operation and compares the counters it leaves. Table
 * tests run their rows on one fighter, so the loops rewrite what the previous row changed. Sadness
 * has a fixture of its own because that rule is switched on through the match settings. Sounds and
 * effects are read back from the match's event list, achievements from a recording store.
 */
#include <gtest/gtest.h>

#include "sim/fighter/FighterResourceFixture.h"

namespace sim::test {
namespace {

// GoogleTest builds a new fixture for every test, so meters, flags and recorded events left by one
// test do not reach the next.
class FighterResources : public ::testing::Test {
 protected:
  FighterPair pair;
  // Both references are taken from pair, and members are initialised in declaration order, so pair
  // has to stay declared above them.
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;
};

// Staling pulls a gain down as the combo grows, from 85 with no combo to a floor of 17 that counts
// 15 and 40 share. A positive penalty then shrinks the gain, a negative one raises it, and supers
// already used in the combo halve it.
TEST_F(FighterResources, MeterGainIsStaledPenalisedAndHalved) {
  struct Case {
    std::int64_t tick;
    std::int64_t combo_count;
    std::int64_t penalty;
    std::int64_t combo_supers;
    Fixed stale_amount;
    std::int64_t expected;
  };
  const Case cases[] = {
      {1, 0, 0, 0, Fixed::one(), 85},
      {1, 5, 0, 0, Fixed::one(), 47},
      {1, 15, 0, 0, Fixed::one(), 17},
      {1, 40, 0, 0, Fixed::one(), 17},
      {0, 0, 0, 0, Fixed::one(), 100},             // a starting meter comes in whole
      {1, 15, 0, 0, Fixed::zero(), 100},           // no staling at all
      {1, 15, 0, 0, Fixed::from_text("0.5"), 59},  // halfway from 100 to 17 (58.5), rounded
      {1, 0, 0, 1, Fixed::one(), 43},              // 85 halved once, rounded
      {1, 0, 75, 0, Fixed::one(), 0},              // at the sadness threshold
      {1, 0, 150, 0, Fixed::one(), 0},             // past it: nothing, never a loss
      {1, 0, -20, 0, Fixed::one(), 90},            // (1 + 20/75/5) * 85 = 89.53
  };
  for (const Case& c : cases) {
    f.current_tick = c.tick;
    f.combo_count = c.combo_count;
    f.penalty = c.penalty;
    f.combo_supers = c.combo_supers;
    // Bars and part bar are both cleared because the check reads the total; what is left is the
    // gain of this row alone.
    f.super_meter = 0;
    f.supers_available = 0;
    f.gain_super_meter(100, c.stale_amount);
    EXPECT_EQ(f.get_total_super_meter(), c.expected)
        << "tick " << c.tick << " count " << c.combo_count << " penalty " << c.penalty;
  }
  // The last row left a total of 90. A gain without an amount adds nothing to it, and neither does
  // a gain of 100 while penalty_ticks is running.
  f.gain_super_meter(std::nullopt);
  f.penalty_ticks = 10;
  f.gain_super_meter(100);
  EXPECT_EQ(f.get_total_super_meter(), 90);  // sadness gained nothing
}

TEST_F(FighterResources, RawGainFillsBarsUpToTheCap) {
  EXPECT_EQ(Fighter::MAX_SUPER_METER, 125);
  EXPECT_EQ(Fighter::MAX_SUPERS, 9);
  f.sounds.insert(f.sounds.end(), {"SuperGain", "SuperGain2"});
  // 300 is two bars of 125 with 50 left over, so one call can fill several bars.
  f.gain_super_meter_raw(300);
  EXPECT_EQ(f.supers_available, 2);
  EXPECT_EQ(f.super_meter, 50);
  const auto sounds = events_of(pair, PresentationEvent::Kind::PlaySound);
  ASSERT_EQ(sounds.size(), 2u);  // once per call, however many bars
  EXPECT_EQ(sounds[0].name, "SuperGain");
  EXPECT_EQ(sounds[1].name, "SuperGain2");

  // With nine bars held, 120 + 20 passes 125 and cannot turn into a tenth bar. The part bar stops
  // at 125 and the other 15 are lost.
  f.supers_available = 9;
  f.super_meter = 120;
  f.gain_super_meter_raw(20);
  EXPECT_EQ(f.supers_available, 9);
  EXPECT_EQ(f.super_meter, 125);
}

TEST_F(FighterResources, CappedMeterUnlocksUltimatePowerOnlyOnlineForTheLocalPlayer) {
  RecordingAchievementStore store;
  // Starts from nine bars and 120 on each call, so the gain of 20 reaches the cap every time and
  // the outcome depends on the session alone.
  const auto cap = [](Fighter& fighter) {
    fighter.supers_available = 9;
    fighter.super_meter = 120;
    fighter.gain_super_meter_raw(20);
  };
  // The store is attached while the session is still offline, so the empty list comes from the
  // online flag and not from an absent store.
  attach_store(pair, store);
  cap(f);
  EXPECT_TRUE(store.unlocked.empty()) << "offline";

  // Local side 2 makes f the remote player's fighter. The same store is kept throughout, so the
  // single entry at the end also shows that neither call on f unlocked anything.
  go_online(pair, store, 2);
  cap(f);
  EXPECT_TRUE(store.unlocked.empty()) << "the opponent's fighter";
  cap(other);
  EXPECT_EQ(store.unlocked, std::vector<std::string>{"ACH_ULTIMATE_POWER"});
}

TEST_F(FighterResources, SpendingBars) {
  // Spending a bar counts its full 125 as recently used and starts three grace ticks.
  f.use_super_bar();
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 0);
  EXPECT_EQ(f.super_meter_grace_ticks, 3);
  EXPECT_EQ(f.super_meter_used_recently, 125);

  // One bar and 30 are worth 155. The part bar cannot cover 50, so the bar is broken into it: 30 +
  // 125 - 50 = 105.
  f.supers_available = 1;
  f.super_meter = 30;
  f.use_super_meter(50);
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 105);

  // A cost beyond one bar breaks as many as it takes, and the part bar never goes negative.
  f.supers_available = 2;
  // Two bars are worth 250, and 250 - 200 leaves 50 with both bars gone. The next cost of 80
  // exceeds those 50 with no bar to break, so the meter stops at 0 instead of -30.
  f.super_meter = 0;
  f.use_super_meter(200);
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 50);
  f.use_super_meter(80);
  EXPECT_EQ(f.super_meter, 0);

  // use_super_bar() above set the grace counter to 3, so it is cleared here to show that a drain
  // does not start it. The drain breaks a bar just as spending does: 10 + 125 - 20 = 115.
  f.super_meter_grace_ticks = 0;
  f.super_meter_used_recently = 0;
  f.supers_available = 1;
  f.super_meter = 10;
  f.drain_super_meter(20);
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 115);
  EXPECT_EQ(f.super_meter_grace_ticks, 0);
}

TEST_F(FighterResources, InfiniteResourcesSpendNothing) {
  FighterPair infinite(engine::Dictionary{{"infinite_resources", true}});
  Fighter& g = *infinite.p1;
  RecordingAchievementStore store;
  // go_online() defaults to local side 1, the side of g. The session therefore meets the
  // conditions for the achievement, and the empty store at the end is the work of
  // infinite_resources.
  go_online(infinite, store);
  g.use_super_bar();
  g.use_super_meter(500);
  g.use_air_movement();
  // 124 + 10 passes 125, so this gain reaches the same cap that unlocks the achievement in an
  // ordinary match.
  g.super_meter = 124;
  g.gain_super_meter_raw(10);
  EXPECT_EQ(g.supers_available, 9);
  EXPECT_EQ(g.super_meter, 125);
  EXPECT_EQ(g.air_movements_left, 1);
  EXPECT_TRUE(store.unlocked.empty());
}

// Without an amount the gain is chosen by situation: 3 on the ground, 2 in the air, 4 when either
// side has a combo running, and 1 during a burst-cancelled combo. An explicit amount outside a
// combo is added as it is.
TEST_F(FighterResources, BurstMeterGain) {
  struct Case {
    std::int64_t own_combo;
    std::int64_t opponent_combo;
    bool airborne;
    bool burst_cancel_combo;
    std::optional<std::int64_t> amount;
    std::int64_t expected;
  };
  // The row expecting -1 shows that a gain can come out negative and that the meter is not held at
  // zero in that case.
  const Case cases[] = {
      {0, 0, false, false, std::nullopt, 3},
      {0, 0, true, false, std::nullopt, 2},
      {2, 0, true, false, std::nullopt, 4},
      {0, 3, false, false, std::nullopt, 4},
      {2, 0, false, true, std::nullopt, 1},
      {2, 0, false, true, 2, -1},  // 10 damage taken during a burst-cancelled combo
      {0, 0, false, false, 40, 40},
  };
  for (const Case& c : cases) {
    f.bursts_available = 0;
    f.burst_meter = 0;
    f.combo_count = c.own_combo;
    other.combo_count = c.opponent_combo;
    f.burst_cancel_combo = c.burst_cancel_combo;
    // Negative y is up, so an airborne row clears the grounded flag and also lifts the fighter to
    // -50 before update_data().
    f.set_grounded(!c.airborne);
    if (c.airborne) f.set_pos(-100, -50);
    f.update_data();
    f.gain_burst_meter(c.amount);
    EXPECT_EQ(f.burst_meter, c.expected) << "combo " << c.own_combo << "/" << c.opponent_combo;
    // Puts the fighter back on the floor, since only airborne rows set a position of their own.
    f.set_pos(-100, 0);
    f.set_grounded(true);
  }
  // Nothing while a burst is held, in sadness, or with bursts off.
  f.burst_meter = 0;
  f.bursts_available = 1;
  f.gain_burst_meter(50);
  // Each obstacle is lifted before the next one is set, so every refused gain has a single cause.
  // One check of the meter after the third call covers all of them.
  f.bursts_available = 0;
  f.penalty_ticks = 5;
  f.gain_burst_meter(50);
  f.penalty_ticks = 0;
  f.burst_enabled = false;
  f.gain_burst_meter(50);
  EXPECT_EQ(f.burst_meter, 0);
  f.burst_enabled = true;

  // Past the full meter a burst is gained and the meter starts again.
  f.burst_meter = 1500;
  // 1500 + 1 passes the full meter. The point left over is dropped, so the new meter starts at 0
  // and not at 1.
  f.gain_burst_meter(1);
  EXPECT_EQ(f.bursts_available, 1);
  EXPECT_EQ(f.burst_meter, 0);

  // With an empty meter the held burst is broken back into 1500, and the cost of 100 leaves 1400.
  f.use_burst_meter(100);
  EXPECT_EQ(f.bursts_available, 0);
  EXPECT_EQ(f.burst_meter, 1400);
}

TEST_F(FighterResources, AirOptions) {
  struct Case {
    std::int64_t num;
    bool lose_one;
    std::int64_t combo_count;
    std::int64_t expected;
  };
  // One option is lost only outside a combo and only when more than one is there: 2 becomes 1,
  // while 1 stays 1 and 0 stays 0.
  const Case cases[] = {{2, true, 0, 1}, {2, true, 3, 2}, {1, true, 0, 1},
                        {1, true, 3, 1}, {0, true, 0, 0}, {3, false, 0, 3}};
  for (const Case& c : cases) {
    f.num_air_movements = c.num;
    f.lose_one_air_option_in_neutral = c.lose_one;
    f.combo_count = c.combo_count;
    f.refresh_air_movements();
    EXPECT_EQ(f.air_movements_left, c.expected) << c.num << " " << c.lose_one << " " << c.combo_count;
  }
  // The bar is held between 0 and 100 at both ends: 90 + 30 stops at 100, and 100 - 130 stops at
  // 0.
  f.air_option_bar = 90;
  f.gain_air_option_bar(30);
  EXPECT_EQ(f.air_option_bar, 100);
  f.drain_air_option_bar(130);
  EXPECT_EQ(f.air_option_bar, 0);
}

// With no feints left, a feint is paid for with a super bar, unless the turn came from the input
// buffer, which costs nothing.
TEST_F(FighterResources, Feints) {
  f.feints = 0;
  f.supers_available = 1;
  f.used_buffer = true;
  f.consume_feint();
  EXPECT_EQ(f.supers_available, 1);
  f.used_buffer = false;
  std::vector<std::int64_t> freezes;
  // Connected after the buffered call, so the list covers just the paid feint. Its single 0 means
  // super_started fired once, with no freeze ticks.
  f.super_started.connect([&freezes](std::int64_t ticks) { freezes.push_back(ticks); });
  f.consume_feint();
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter_grace_ticks, 3);
  EXPECT_EQ(freezes, std::vector<std::int64_t>{0});

  // Asking for five from zero gives two, the same count refresh_feints() restores. While feints
  // are in hand, consume_feint() lowers that count by one.
  f.gain_free_cancel(5);
  EXPECT_EQ(f.feints, 2);
  f.consume_feint();
  EXPECT_EQ(f.feints, 1);
  f.refresh_feints();
  EXPECT_EQ(f.feints, 2);
}

TEST_F(FighterResources, ForwardMovementGainsMeterOnlyTowardTheOpponent) {
  struct Case {
    std::int64_t vx;
    bool airborne;
    const char* multiplier;
    std::int64_t expected;
  };
  // The opponent stands to the right, so positive vx is an approach. Retreating and standing still
  // earn nothing, whatever the multiplier.
  const Case cases[] = {
      {10, false, "1", 3},                       // 10 / 4 = 2.5, rounded away from zero
      {10, false, "2", 5},  {10, true, "2", 3},  // halved in the air: 2.5
      {-10, false, "2", 0}, {0, false, "2", 0},
  };
  for (const Case& c : cases) {
    // Clearing the part bar is enough here, because the rows gain 5 at most and cannot complete a
    // bar.
    f.super_meter = 0;
    f.set_pos(-100, c.airborne ? -50 : 0);
    f.set_grounded(!c.airborne);
    f.set_vel(c.vx, 0);
    f.update_data();
    f.gain_forward_movement_meter(Fixed::from_text(c.multiplier));
    EXPECT_EQ(f.super_meter, c.expected) << c.vx << " " << c.airborne << " " << c.multiplier;
  }
}

// ---- Sadness penalty ----

class FighterSadness : public ::testing::Test {
 protected:
  // The setting has to be passed in: a pair built without it ignores penalties.
  FighterPair pair{engine::Dictionary{{"sadness_enabled", true}}};
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;

  // The floor is at y 0, so the grounded flag follows from the height and the two cannot disagree.
  void place(Fighter& fighter, std::int64_t x, std::int64_t y) {
    fighter.set_pos(x, y);
    fighter.set_grounded(y == 0);
    fighter.update_data();
  }
};

// With f at x -100, an opponent at 100 is far away and one at -10 is under the minimum distance.
// That distance stops penalties but not rewards: 20 becomes 0 there, while -8 passes unchanged.
TEST_F(FighterSadness, PenaltyChangesFollowDistanceHeightAndHealth) {
  struct Case {
    const char* what;
    std::int64_t other_x;
    std::int64_t own_y;
    std::int64_t other_y;
    std::int64_t own_hp;
    std::int64_t amount;
    bool ignore_min_distance;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"far, both grounded", 100, 0, 0, 1500, 20, false, 20},
      {"under the minimum distance", -10, 0, 0, 1500, 20, false, 0},
      {"minimum distance ignored", -10, 0, 0, 1500, 20, true, 20},
      {"grounded against an airborne opponent", -10, 0, -50, 1500, 20, true, 5},
      {"reward while airborne against a grounded one", 100, -50, 0, 1500, -20, false, -15},
      {"reward near the opponent", -10, 0, 0, 1500, -8, false, -8},
      {"losing by 1000 health: two thirds", 100, 0, 0, 500, 30, false, 20},
      {"losing by 1000 health, reward", 100, 0, 0, 500, -9, false, -6},
      {"lower bound", 100, 0, 0, 1500, -50, false, -20},
  };
  for (const Case& c : cases) {
    place(f, -100, c.own_y);
    place(other, c.other_x, c.other_y);
    // Health matters by its difference. The opponent keeps 1500, so 500 means losing by 1000,
    // which scales both directions to two thirds: 30 to 20 and -9 to -6.
    f.hp = c.own_hp;
    other.hp = 1500;
    f.penalty = 0;
    f.add_penalty(c.amount, c.ignore_min_distance);
    EXPECT_EQ(f.penalty, c.expected) << c.what;
  }
}

TEST_F(FighterSadness, NoChangeWithSadnessOffOrDuringImmunity) {
  // A second pair with default settings, since the fixture's own pair has sadness switched on.
  FighterPair off;
  off.p1->add_penalty(30);
  EXPECT_EQ(off.p1->penalty, 0);

  f.start_sadness_immunity();
  EXPECT_EQ(f.sadness_immunity_ticks, 60);
  f.add_penalty(30);
  f.add_penalty(-30);
  EXPECT_EQ(f.penalty, 0);
}

TEST_F(FighterSadness, PassingTheLimitStartsSadnessAndTakesTheMeter) {
  // The limit itself does not trigger: 74 + 1 = 75 only stands at it. The next 5 pass it, which
  // clears the penalty, starts 120 sadness ticks and takes all three bars and the 60.
  f.penalty = 74;
  f.supers_available = 3;
  f.super_meter = 60;
  f.add_penalty(1);
  EXPECT_EQ(f.penalty, 75);  // at the limit: not yet
  EXPECT_EQ(f.penalty_ticks, 0);
  f.add_penalty(5);
  EXPECT_EQ(f.penalty, 0);
  EXPECT_EQ(f.penalty_ticks, 120);
  EXPECT_TRUE(f.had_sadness);
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 0);
  EXPECT_TRUE(f.in_sadness());

  // At tick 0 a gain counts as starting meter and comes in whole, so the check uses a later tick.
  f.current_tick = 5;
  f.gain_super_meter(100);
  f.gain_burst_meter();
  // A held burst would refuse the gain too, so it is removed first and sadness is the remaining
  // cause.
  f.bursts_available = 0;
  f.burst_meter = 0;
  f.gain_burst_meter(100);
  EXPECT_EQ(f.get_total_super_meter(), 0);
  EXPECT_EQ(f.burst_meter, 0);

  f.reset_penalty();
  EXPECT_EQ(f.penalty, 0);
}

TEST_F(FighterSadness, StateDataCallsThePenaltyOperationsByName) {
  EXPECT_TRUE(f.call("add_penalty", engine::Array{20}));
  EXPECT_EQ(f.penalty, 20);
  place(other, -90, 0);
  // Array entries fill the parameters in order, so true is ignore_min_distance and the 7 counts
  // although the opponent was just moved close.
  EXPECT_TRUE(f.call("add_penalty", engine::Array{7, true}));
  EXPECT_EQ(f.penalty, 27);
  f.call("add_penalty", engine::Array{"many"});  // refused, logged
  EXPECT_EQ(f.penalty, 27);
  EXPECT_TRUE(f.call("reset_penalty"));
  EXPECT_EQ(f.penalty, 0);
  EXPECT_TRUE(f.call("start_sadness_immunity"));
  EXPECT_EQ(f.sadness_immunity_ticks, 60);
}

TEST_F(FighterSadness, PassiveRulesPunishBackingOffAndRewardApproaching) {
  struct Case {
    std::int64_t tick;
    const char* vel_x;
    std::int64_t expected;
  };
  // Tick 12 is a multiple of both 3 and 4, so its two rows differ by direction alone. Tick 4 is a
  // reward beat, which leaves the tiny speed as the reason for its 0.
  const Case cases[] = {
      {21, "-1", 2},    // away on a multiple of 3, plus the distance point on a multiple of 7
      {12, "-1", 1},    // away only
      {12, "2", -1},    // toward on a multiple of 4
      {4, "0.005", 0},  // creeping forward earns nothing
      {5, "-1", 0},     // off every beat
      {14, "0", 1},     // standing still: only the distance point
  };
  for (const Case& c : cases) {
    f.penalty = 0;
    f.current_tick = c.tick;
    // The rule reads the velocity stored in last_vel, so the test writes that field and not the
    // current velocity.
    f.last_vel = {Fixed::from_text(c.vel_x), Fixed::zero()};
    f.passive_sadness_gain();
    EXPECT_EQ(f.penalty, c.expected) << "tick " << c.tick << " vel " << c.vel_x;
  }
}

TEST_F(FighterSadness, DistancePenaltyGrowsWithTheOpponentBelow) {
  // The opponent stays on the floor while f rises: the base of 1 becomes 2 at a height of 90 and 3
  // at 360.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 1}, {-90, 2}, {-360, 3}};
  for (const auto& [own_y, expected] : cases) {
    place(f, -100, own_y);
    EXPECT_EQ(f.get_sadness_distance_penalty(), expected) << own_y;
  }
  place(f, -100, 0);
  place(other, 100, -360);  // the opponent above counts nothing extra
  EXPECT_EQ(f.get_sadness_distance_penalty(), 1);
}

TEST_F(FighterSadness, SadnessHurtsEveryThirdTickButNeverKnocksOut) {
  f.penalty_ticks = 10;
  f.current_tick = 3;
  f.tick_sadness();
  EXPECT_EQ(f.penalty_ticks, 9);
  // 1500 - 3: the base damage of 2 is raised by half to 3.
  EXPECT_EQ(f.hp, 1497);  // 2, raised by half during sadness
  f.current_tick = 4;
  f.tick_sadness();
  EXPECT_EQ(f.hp, 1497);

  // A full hit of 3 would take the last 3 health, but the loss stops at 1, and a further hit at 1
  // changes nothing.
  f.hp = 3;
  f.current_tick = 6;
  f.tick_sadness();
  EXPECT_EQ(f.hp, 1);
  f.current_tick = 9;
  f.tick_sadness();
  EXPECT_EQ(f.hp, 1);

  // Outside sadness the counter stays at 0 and does not run below it.
  f.penalty_ticks = 0;
  f.current_tick = 12;
  f.tick_sadness();
  EXPECT_EQ(f.hp, 1);
  EXPECT_EQ(f.penalty_ticks, 0);
}

// ---- Nudges and the forfeit ----

TEST_F(FighterResources, NudgeShiftsALaunchedFighterOnceAlongItsSteering) {
  struct Case {
    const char* what;
    Fixed x;
    Fixed y;
    bool airborne;
    Fixed amount;
    engine::Vector2i moved;
  };
  const Fixed twenty = Fixed::from_int(20);
  const Case cases[] = {
      {"right on the ground", twenty, Fixed::zero(), false, Fixed::one(), {20, 0}},
      {"up on the ground", Fixed::zero(), -twenty, false, Fixed::one(), {0, 0}},
      {"up in the air", Fixed::zero(), -twenty, true, Fixed::one(), {0, -20}},
      {"scaled by the hit", twenty, Fixed::zero(), false, Fixed::from_text("1.5"), {30, 0}},
      {"the centre", Fixed::from_text("0.001"), Fixed::zero(), false, Fixed::one(), {0, 0}},
  };
  // The shift is the steering times nudge_amount, so 20 at 1.5 moves 30. A grounded fighter loses
  // the vertical part, and steering as small as 0.001 counts as centred.
  for (const Case& c : cases) {
    f.set_pos(-100, c.airborne ? -100 : 0);
    f.set_grounded(!c.airborne);
    f.update_data();
    f.current_nudge = {c.x, c.y};
    f.nudge_amount = c.amount;
    f.can_nudge = true;
    f.tick_nudge();
    f.update_data();
    // The permission is used up even when the fighter did not move.
    EXPECT_FALSE(f.can_nudge) << c.what;
    EXPECT_EQ(f.get_pos().x + 100, c.moved.x) << c.what;
    EXPECT_EQ(f.get_pos().y - (c.airborne ? -100 : 0), c.moved.y) << c.what;
    f.tick_nudge();  // once per launch
    f.update_data();
    EXPECT_EQ(f.get_pos().x + 100, c.moved.x) << c.what;
  }
  // Events pile up over all five rows. Four in total means that the upward nudge on the ground
  // shows its indicator without moving, and that the repeated tick_nudge() calls add none.
  const auto effects = events_of(pair, PresentationEvent::Kind::Effect);
  ASSERT_EQ(effects.size(), 4u);  // every nudge but the centre shows its indicator
  EXPECT_EQ(effects[0].name, "res://fx/NudgeIndicator");
  EXPECT_EQ(f.current_nudge.x, Fixed::from_text("0.001"));
}

TEST(FighterForfeit, ForfeitExplodesOnTheThirdTickOfTheFlag) {
  SimWorld world;
  std::vector<StateRecipe> states = basic_states();
  // tick_forfeit() enters a state of this name, so the fighter needs one. It is endless so that it
  // remains the current state.
  StateRecipe explosion;
  explosion.name = "ForfeitExplosion";
  explosion.endless = true;
  states.push_back(explosion);
  Fighter* fighter = &add_lone_fighter(world, states);

  fighter->forfeit();
  EXPECT_TRUE(fighter->will_forfeit);
  EXPECT_FALSE(fighter->forfeit_flag);
  fighter->tick_forfeit();
  EXPECT_EQ(fighter->forfeit_ticks, 0);  // nothing counts before the action is consumed

  // Sets by hand the flag that a consumed Forfeit action raises in a turn step. Two ticks only
  // count; the third clears the flag and enters the explosion.
  fighter->forfeit_flag = true;
  fighter->tick_forfeit();
  fighter->tick_forfeit();
  EXPECT_TRUE(fighter->forfeit_flag);
  EXPECT_NE(fighter->current_state()->get_name(), "ForfeitExplosion");
  fighter->tick_forfeit();
  EXPECT_FALSE(fighter->forfeit_flag);
  EXPECT_EQ(fighter->forfeit_ticks, 3);
  EXPECT_EQ(fighter->current_state()->get_name(), "ForfeitExplosion");
}

}  // namespace
}  // namespace sim::test
