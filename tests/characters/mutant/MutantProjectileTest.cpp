// The mutant's shockwave and thorn barrage through the real fighter, its scene and real records.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "characters/mutant/CausticThorn.h"
#include "characters/mutant/MutantMatch.h"
#include "characters/mutant/ShockwaveState.h"
#include "characters/mutant/ThornBarrage.h"
#include "sim/fixed/FixedMath.h"
#include "sim/object/StateInterface.h"

namespace characters::test {
namespace {

using sim::Fixed;
using sim::FixedMath;

// Plays one shockwave from submit to its end and then calls the parry handler on the same state
// object. The timings therefore have to be rewritten in place: length 18 to 24, interrupt 17 to
// 23, on-hit interrupt 20 to 24.
TEST(MutantShockwave, OneAtATimeWithItsRecoveryAndTheParriedOne) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  auto* move = dynamic_cast<mutant::ShockwaveState*>(m.get_state("Shockwave"));
  ASSERT_NE(move, nullptr);
  EXPECT_TRUE(move->is_usable());
  const std::int64_t start = match.game().current_tick;
  ASSERT_TRUE(match.submit("Shockwave"));
  match.until_tick(start + 2);
  EXPECT_EQ(move->anim_length, 18);
  EXPECT_EQ(move->iasa_at, 17);
  EXPECT_EQ(move->iasa_on_hit, 20);
  match.until_tick(start + 14);
  ASSERT_TRUE(m.shockwave_live());
  // The wave is still out, so a second one must be refused until the first has ended.
  EXPECT_FALSE(move->is_usable());
  // Ended, the wave frees the move; a stale name alone does not lock it.
  sim::BaseObj* wave = m.obj_from_name(m.shockwave_projectile);
  ASSERT_NE(wave, nullptr);
  wave->disable();
  EXPECT_TRUE(m.shockwave_projectile.empty());
  m.shockwave_projectile = "gone";
  EXPECT_FALSE(m.shockwave_live());
  // Called directly, with no parry played out, so this covers just the handler's change to the
  // timings.
  move->on_got_perfect_parried();
  EXPECT_EQ(move->anim_length, 24);
  EXPECT_EQ(move->iasa_at, 23);
  EXPECT_EQ(move->iasa_on_hit, 24);
}

TEST(MutantShockwave, FizzlesOutWhenTheOpponentCombos) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  const std::int64_t start = match.game().current_tick;
  ASSERT_TRUE(match.submit("Shockwave"));
  match.until_tick(start + 14);
  sim::BaseObj* wave = m.obj_from_name(m.shockwave_projectile);
  ASSERT_NE(wave, nullptr);
  // Writing the count by hand stands in for a real combo; the wave has two ticks to notice it.
  match.opponent().combo_count = 1;
  match.until_tick(start + 16);
  EXPECT_EQ(wave->current_state_name(), "FizzleOut");
  // The count returns to zero before the wave is gone, so a fizzle once begun has to finish
  // without the combo that started it.
  match.opponent().combo_count = 0;
  match.until_tick(start + 24);
  EXPECT_TRUE(wave->disabled);
  EXPECT_FALSE(m.shockwave_live());
}

// Divides the raw fixed-point value by the units in one to get radians, then turns them into
// degrees: a raw value equal to UNITS_PER_ONE is 1 radian, about 57.3 degrees.
double degrees(Fixed radians) {
  return static_cast<double>(radians.raw()) / static_cast<double>(Fixed::UNITS_PER_ONE) * 180.0 /
         3.14159265358979;
}

TEST(MutantThornBarrage, SixThornsOneATickInsideTheFan) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  // The check below for a positive x holds only when facing right, so the facing is settled first.
  ASSERT_EQ(m.get_facing_int(), 1);
  const std::int64_t start = match.game().current_tick;
  ASSERT_TRUE(match.submit("ThornBarrage"));
  std::vector<std::size_t> counts;
  for (std::int64_t t = start + 1; t <= start + 14; ++t) {
    match.until_tick(t);
    counts.push_back(m.thorn_set.size());
  }
  EXPECT_EQ(counts.back(), 6u);
  // The counts are unsigned, so a shrinking set fails as well: going from 3 to 2 wraps to a huge
  // number, not -1.
  for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 1u) << "one a tick";
  for (const engine::Variant& name : m.thorn_set) {
    auto* thorn = dynamic_cast<mutant::CausticThorn*>(m.obj_from_name(name.as_string()));
    ASSERT_NE(thorn, nullptr);
    // Rising toward the opponent, between 28 and 62 degrees off the vertical.
    EXPECT_GT(thorn->move_vec.x, Fixed::zero());
    EXPECT_LT(thorn->move_vec.y, Fixed::zero());
    // With x as the first argument the angle is measured from the vertical, and y is negated
    // because up is negative. A thorn flying along (1, -1) gives 45 degrees.
    const double off_vertical = degrees(FixedMath::atan2(thorn->move_vec.x, -thorn->move_vec.y));
    EXPECT_GE(off_vertical, 28.0 - 0.01);
    EXPECT_LE(off_vertical, 62.0 + 0.01);
  }
}

TEST(MutantThornBarrage, TheFanFacingLeftMirrorsTheFanFacingRight) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  auto* move = dynamic_cast<mutant::ThornBarrage*>(match.mutant().get_state("ThornBarrage"));
  ASSERT_NE(move, nullptr);
  std::set<std::int64_t> right, left;
  for (std::int64_t i = 0; i < 6; ++i) {
    // Sets of whole degrees compare which angles occur, not the order they are fired in; the test
    // built on fired_fan covers the order.
    right.insert(static_cast<std::int64_t>(std::lround(degrees(move->thorn_angle(i, 1)))));
    left.insert(-static_cast<std::int64_t>(std::lround(degrees(move->thorn_angle(i, -1)))));
  }
  EXPECT_EQ(right, left);
  EXPECT_EQ(*right.begin(), 28);
  EXPECT_EQ(*right.rbegin(), 62);
}

double real(Fixed v) { return static_cast<double>(v.raw()) / static_cast<double>(Fixed::UNITS_PER_ONE); }

// The flight of each thorn of one barrage in firing order, x as seen facing the fighter's way.
std::vector<std::pair<double, double>> fired_fan(bool facing_left, bool air) {
  MutantMatch match;
  // EXPECT is used throughout this helper because ASSERT needs a function returning void; callers
  // check the size of the fan before indexing it.
  EXPECT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  if (facing_left) {
    // The fighters swap sides before the facing is set, so that the opponent really stands to the
    // left.
    m.set_pos(100, 0);
    match.opponent().set_pos(-100, 0);
    m.set_facing(-1);
    m.update_data();
  }
  if (air) {
    EXPECT_TRUE(match.submit("Jump", xy(0, -100)));
    for (int i = 0; i < 60 && m.is_grounded(); ++i) match.ticks(1);
    EXPECT_TRUE(match.until_turns());
  }
  const std::int64_t facing = m.get_facing_int();
  EXPECT_EQ(facing, facing_left ? -1 : 1);
  EXPECT_TRUE(match.submit(air ? "ThornBarrageAir" : "ThornBarrage"));
  std::vector<std::pair<double, double>> fan;
  for (int i = 0; i < 20 && fan.size() < 6; ++i) {
    match.ticks(1);
    // Starting at the number already recorded reads the new thorns in set order, on the tick they
    // first appear.
    for (std::size_t k = fan.size(); k < m.thorn_set.size(); ++k) {
      const auto* thorn =
          dynamic_cast<const mutant::CausticThorn*>(m.obj_from_name(m.thorn_set[k].as_string()));
      if (!thorn) continue;
      // Multiplying by the facing undoes the mirroring: an x of -0.5 fired to the left becomes
      // 0.5, directly comparable with the right-hand fan.
      fan.emplace_back(real(thorn->move_vec.x) * static_cast<double>(facing), real(thorn->move_vec.y));
    }
  }
  return fan;
}

TEST(MutantThornBarrage, FacingLeftTheRealFighterFiresTheMirroredFanInTheSameOrder) {
  for (const bool air : {false, true}) {
    SCOPED_TRACE(air ? "air" : "ground");
    const auto right = fired_fan(false, air);
    const auto left = fired_fan(true, air);
    ASSERT_EQ(right.size(), 6u);
    ASSERT_EQ(left.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(left[i].first, right[i].first, 1e-6);
      EXPECT_NEAR(left[i].second, right[i].second, 1e-6);
      // Every thorn stays inside the fan: 28 to 62 degrees off the vertical.
      const double off_vertical =
          std::atan2(right[i].first, std::abs(right[i].second)) * 180.0 / 3.14159265358979;
      // Checking the right fan is enough, since the left one has just matched it to within 1e-6.
      EXPECT_GE(off_vertical, 28.0 - 0.01);
      EXPECT_LE(off_vertical, 62.0 + 0.01);
    }
  }
}

}  // namespace
}  // namespace characters::test
