#include <gtest/gtest.h>

#include "sim/fighter/FighterFixture.h"

namespace sim::test {
namespace {

class FighterResources : public ::testing::Test {
 protected:
  FighterPair pair;
  Fighter& f = *pair.p1;
  Fighter& other = *pair.p2;
};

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
    f.super_meter = 0;
    f.supers_available = 0;
    f.gain_super_meter(100, c.stale_amount);
    EXPECT_EQ(f.get_total_super_meter(), c.expected)
        << "tick " << c.tick << " count " << c.combo_count << " penalty " << c.penalty;
  }
  f.gain_super_meter(std::nullopt);
  f.penalty_ticks = 10;
  f.gain_super_meter(100);
  EXPECT_EQ(f.get_total_super_meter(), 90);  // sadness gained nothing
}

TEST_F(FighterResources, RawGainFillsBarsUpToTheCap) {
  f.gain_super_meter_raw(300);
  EXPECT_EQ(f.supers_available, 2);
  EXPECT_EQ(f.super_meter, 50);

  f.supers_available = 9;
  f.super_meter = 120;
  f.gain_super_meter_raw(20);
  EXPECT_EQ(f.supers_available, 9);
  EXPECT_EQ(f.super_meter, 125);
  EXPECT_EQ(f.take_achievement_requests(), std::vector<std::string>{"ACH_ULTIMATE_POWER"});
}

TEST_F(FighterResources, SpendingBars) {
  f.use_super_bar();
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 0);
  EXPECT_EQ(f.super_meter_grace_ticks, 3);
  EXPECT_EQ(f.super_meter_used_recently, 125);

  f.supers_available = 1;
  f.super_meter = 30;
  f.use_super_meter(50);
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 105);

  // A cost beyond one bar breaks as many as it takes, and the part bar never goes negative.
  f.supers_available = 2;
  f.super_meter = 0;
  f.use_super_meter(200);
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 50);
  f.use_super_meter(80);
  EXPECT_EQ(f.super_meter, 0);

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
  g.use_super_bar();
  g.use_super_meter(500);
  g.use_air_movement();
  g.super_meter = 124;
  g.gain_super_meter_raw(10);
  EXPECT_EQ(g.supers_available, 9);
  EXPECT_EQ(g.super_meter, 125);
  EXPECT_EQ(g.air_movements_left, 1);
  EXPECT_TRUE(g.take_achievement_requests().empty());
}

TEST_F(FighterResources, BurstMeterGain) {
  struct Case {
    std::int64_t own_combo;
    std::int64_t opponent_combo;
    bool airborne;
    bool burst_cancel_combo;
    std::optional<std::int64_t> amount;
    std::int64_t expected;
  };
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
    f.set_grounded(!c.airborne);
    if (c.airborne) f.set_pos(-100, -50);
    f.update_data();
    f.gain_burst_meter(c.amount);
    EXPECT_EQ(f.burst_meter, c.expected) << "combo " << c.own_combo << "/" << c.opponent_combo;
    f.set_pos(-100, 0);
    f.set_grounded(true);
  }
  // Nothing while a burst is held, in sadness, or with bursts off.
  f.burst_meter = 0;
  f.bursts_available = 1;
  f.gain_burst_meter(50);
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
  f.gain_burst_meter(1);
  EXPECT_EQ(f.bursts_available, 1);
  EXPECT_EQ(f.burst_meter, 0);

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
  const Case cases[] = {{2, true, 0, 1}, {2, true, 3, 2}, {1, true, 0, 1},
                        {1, true, 3, 1}, {0, true, 0, 0}, {3, false, 0, 3}};
  for (const Case& c : cases) {
    f.num_air_movements = c.num;
    f.lose_one_air_option_in_neutral = c.lose_one;
    f.combo_count = c.combo_count;
    f.refresh_air_movements();
    EXPECT_EQ(f.air_movements_left, c.expected) << c.num << " " << c.lose_one << " " << c.combo_count;
  }
  f.air_option_bar = 90;
  f.gain_air_option_bar(30);
  EXPECT_EQ(f.air_option_bar, 100);
  f.drain_air_option_bar(130);
  EXPECT_EQ(f.air_option_bar, 0);
}

TEST_F(FighterResources, Feints) {
  f.feints = 0;
  f.supers_available = 1;
  f.used_buffer = true;
  f.consume_feint();
  EXPECT_EQ(f.supers_available, 1);
  f.used_buffer = false;
  std::vector<std::int64_t> freezes;
  f.super_started.connect([&freezes](std::int64_t ticks) { freezes.push_back(ticks); });
  f.consume_feint();
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter_grace_ticks, 3);
  EXPECT_EQ(freezes, std::vector<std::int64_t>{0});

  f.gain_free_cancel(5);
  EXPECT_EQ(f.feints, 2);
  f.consume_feint();
  EXPECT_EQ(f.feints, 1);
  f.refresh_feints();
  EXPECT_EQ(f.feints, 2);
}

}  // namespace
}  // namespace sim::test
