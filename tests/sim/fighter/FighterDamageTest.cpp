/*
 * Follows damage from a hit to health, meter and combo counters, and checks how the victim's
 * steering strength grows with the same combo. The hit is taken on the victim, but the counters
 * that scale it sit on the opponent, so tests set fields on one fighter and call methods on the
 * other. damage_dealt refills health before each hit to make amounts comparable, while combo
 * counters carry over between calls. Expected values depend on where rounding and the lower limits
 * fall in the chain, so that order must be kept.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sim/fighter/FighterDefenseFixture.h"
#include "sim/fighter/FighterResourceFixture.h"
#include "sim/fixed/FixedMath.h"

namespace sim::test {
namespace {

// P2 combos P1: P1 takes the damage, P2's counters scale it.
class FighterDamage : public ::testing::Test {
 protected:
  // The references below are bound through it, so it has to come first.
  DefensePair pair;
  Fighter& victim = *pair.p1;
  Fighter& attacker = *pair.p2;

  // Returns the health lost from a full 1500. The two factors of one leave the meter gains
  // unscaled. With 1500 as the ceiling of what can be lost, larger amounts would not show in full.
  std::int64_t damage_dealt(std::int64_t damage, std::int64_t minimum = 0, std::int64_t offset = 0,
                            bool self_hit = false) {
    victim.hp = 1500;
    victim.take_damage(damage, minimum, Fixed::one(), offset, Fixed::one(), self_hit);
    return 1500 - victim.hp;
  }
};

TEST_F(FighterDamage, ComboHitsAreStaledByCountAndProration) {
  struct Case {
    std::int64_t combo_count;
    std::int64_t proration;
    std::int64_t offset;
    std::int64_t expected;
  };
  // The number of stales is count - 1 - offset, plus the proration once that is above zero. Count
  // 2 with proration 2 gives 3, and count 3 with offset 1 gives 1, the same 90 as a count of 2.
  const Case cases[] = {
      {0, 0, 0, 100}, {1, 0, 0, 100},  // the opener deals full damage
      {2, 0, 0, 90},                   // R(100 * 0.8969)
      {2, 2, 0, 71},                   // n = 3: R(100 * 0.712)
      {1, 2, 0, 100},                  // proration only from the second counted hit
      {3, 0, 1, 90},                   // a two-count hit passes offset 1
      {2, 15, 0, 20},                  // past 15 stales: the floor 0.2
      {40, 0, 0, 20},
  };
  for (const Case& c : cases) {
    attacker.combo_count = c.combo_count;
    attacker.combo_proration = c.proration;
    EXPECT_EQ(damage_dealt(100, 0, c.offset), c.expected)
        << "count " << c.combo_count << " proration " << c.proration << " offset " << c.offset;
  }
  EXPECT_TRUE(fixed_near(Fighter::get_combo_stale(5), "0.555555556"));
  EXPECT_TRUE(fixed_near(Fighter::get_combo_stale(10), "0.288888889"));
}

// Staling saturates at MAX_STALES: exactly the floor there and at any count past it (the largest
// whole number too), and just above the floor one count before.
TEST(FighterStaling, TheStaleModifierIsTheFloorFromSaturationOn) {
  // Strictly greater, so reaching the floor one count early would fail as well.
  EXPECT_GT(Fighter::get_combo_stale(Fighter::MAX_STALES - 1), Fighter::MIN_STALE_MODIFIER);
  // The largest integer would overflow if the count were added to or multiplied before being
  // capped.
  for (const std::int64_t count : {Fighter::MAX_STALES, Fighter::MAX_STALES + 1, std::int64_t{1000},
                                   std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(Fighter::get_combo_stale(count), Fighter::MIN_STALE_MODIFIER) << count;
}

TEST_F(FighterDamage, MinimumAndFloorsComeBeforeTheModifiers) {
  // A count of 16 is 15 stales, the 0.2 floor: 100 falls to 20 and is then lifted to the minimum
  // of 50.
  attacker.combo_count = 16;
  EXPECT_EQ(damage_dealt(100, 50), 50);
  EXPECT_EQ(damage_dealt(1), 1);  // staled to 0.2, raised to 1
  attacker.combo_count = 1;
  victim.global_damage_modifier = Fixed::from_text("0.001");
  // 100 * 0.001 = 0.1 rounds to 0. The lift to 1 happens before this modifier, so it cannot rescue
  // the result.
  EXPECT_EQ(damage_dealt(100), 0);  // the final damage may be 0
}

TEST_F(FighterDamage, ParryComboSadnessAndGlobalModifiersScaleTheDamage) {
  // One counted hit is not staled yet, so the amounts below show only the modifier under test.
  attacker.combo_count = 1;
  attacker.parry_combo = true;
  EXPECT_EQ(damage_dealt(100), 85);
  victim.burst_parry_combo_scaling = Fixed::from_text("0.5");
  // Set while parry_combo is still true, to show that the two factors do not multiply: the result
  // is 50, not 43.
  attacker.parried_burst_combo = true;
  EXPECT_EQ(damage_dealt(100), 50);               // the burst parry wins, with the victim's own factor
  EXPECT_EQ(damage_dealt(100, 0, 0, true), 100);  // a self hit is never parry-scaled
  attacker.parry_combo = attacker.parried_burst_combo = false;

  victim.penalty = 47;
  EXPECT_TRUE(fixed_near(victim.get_penalty_damage_modifier(), "1.245454545"));
  // 100 * 1.2454 = 124.5 rounds up to 125.
  EXPECT_EQ(damage_dealt(100), 125);
  // While penalty ticks run, the factor is 1.5 and no longer follows the 47 points.
  victim.penalty_ticks = 5;
  EXPECT_EQ(damage_dealt(100), 150);
  // Both are cleared, or the sadness factor would leak into the checks below.
  victim.penalty = 0;
  victim.penalty_ticks = 0;

  victim.damage_taken_modifier = Fixed::from_text("0.5");
  victim.global_damage_modifier = Fixed::from_text("0.5");
  EXPECT_EQ(damage_dealt(100), 25);
  // Rounding after each factor would turn 2.5 into 3 and then 1.5 into 2, so the factors must be
  // multiplied before the single rounding.
  EXPECT_EQ(damage_dealt(5), 1);  // one rounding of 1.25, not R(R(2.5) * 0.5) = 2
}

TEST_F(FighterDamage, SelfHitsUseTheFightersOwnCombo) {
  victim.combo_count = 2;
  attacker.combo_count = 0;
  // The victim's own count of 2 stales the hit to 90. The attacker's count of 0 would have given
  // 100.
  EXPECT_EQ(damage_dealt(100, 0, 0, true), 90);
  // Damage a fighter does to itself is not credited to the opponent's combo.
  EXPECT_EQ(attacker.combo_damage, 0);
  EXPECT_EQ(damage_dealt(100), 100);
  EXPECT_EQ(attacker.combo_damage, 100);
}

TEST_F(FighterDamage, MeterGoesToBothSidesFromTheFinalDamage) {
  victim.current_tick = attacker.current_tick = 0;  // gains before the first tick are not cut
  // The third argument scales the attacker's gain, the last one the victim's own.
  victim.take_damage(100, 0, Fixed::from_text("0.5"), 0, Fixed::from_text("2.0"));
  EXPECT_EQ(attacker.super_meter, 50);  // R(100 * 0.5)
  // The third is cut to 33 before it is doubled; doubling 33.33 first would round to 67.
  EXPECT_EQ(victim.super_meter, 66);    // R(100 / 3 * 2)
  victim.take_damage(100, 0, Fixed::one(), 0, Fixed::one(), true);
  EXPECT_EQ(attacker.super_meter, 50);  // no gain for the opponent on a self hit
}

TEST_F(FighterDamage, ArmorAndPushBlocksKeepOneHealth) {
  struct Case {
    const char* what;
    bool hyper_armor;
    bool projectile_armor;
    bool armor_block;
    const char* state;
    std::int64_t expected_hp;
  };
  const Case cases[] = {
      {"hyper armor", true, false, false, "Wait", 1},
      {"autoblocked", false, false, true, "Wait", 1},
      {"projectile armor alone", false, true, false, "Wait", 0},
      {"push block", false, false, false, "ParryPush", 1},
      {"plain block", false, false, false, "ParryHigh", 0},
  };
  // Rows share one victim, so flags, state and health are all set again before each hit. 100
  // damage against 10 health would be fatal, which leaves 1 or 0 as the only outcomes.
  for (const Case& c : cases) {
    victim.has_hyper_armor = c.hyper_armor;
    victim.has_projectile_armor_flag = c.projectile_armor;
    victim.change_state(c.state);
    victim.hp = 10;
    victim.take_damage(100, 0, Fixed::one(), 0, Fixed::one(), false, c.armor_block);
    EXPECT_EQ(victim.hp, c.expected_hp) << c.what;
  }
}

TEST_F(FighterDamage, TrailingHealthFollowsOnlyOutsideACombo) {
  victim.hp = 750;
  // A hit of zero damage is enough to bring the trailing value up to date.
  victim.take_damage(0);
  EXPECT_EQ(victim.trail_hp, 530);  // 1500 * 0.5^1.5, cut
  victim.hp = 375;
  attacker.combo_count = 1;
  victim.take_damage(0);
  // Without the combo it would have dropped to 1500 * 0.25^1.5, about 187; during a combo it stays
  // where it was.
  EXPECT_EQ(victim.trail_hp, 530);
}

class FighterComboCount : public FighterDamage {};

TEST_F(FighterComboCount, TheFirstScalingHitLatchesProrationAndGivesAnAirOption) {
  EXPECT_EQ(attacker.air_movements_left, 1);  // one fewer in neutral
  HitboxData opener = DefensePair::melee();
  opener.damage_proration = 3;
  // Called on the fighter that was hit, yet it is the attacker's counters that change.
  victim.increment_opponent_combo(opener);
  EXPECT_EQ(attacker.combo_count, 1);
  EXPECT_EQ(attacker.hitstun_decay_combo_count, 1);
  EXPECT_EQ(attacker.combo_proration, 3);
  EXPECT_EQ(attacker.air_movements_left, 2);

  // A later hit of the same melee move counts only for the hit counter, and keeps the proration.
  attacker.melee_attack_combo_scaling_applied = true;
  opener.damage_proration = 1;
  victim.increment_opponent_combo(opener);
  EXPECT_EQ(attacker.combo_count, 1);
  EXPECT_EQ(attacker.visible_combo_count, 2);
  EXPECT_EQ(attacker.combo_proration, 3);

  // Projectile hits count every time.
  HitboxData shot = pair.projectile();
  victim.increment_opponent_combo(shot);
  victim.increment_opponent_combo(shot);
  // From 1 to 3 with the melee flag still set: it holds back melee hits only.
  EXPECT_EQ(attacker.combo_count, 3);

  HitboxData no_count = DefensePair::melee();
  no_count.increment_combo = false;
  victim.increment_opponent_combo(no_count);
  // Two melee hits and two projectiles make 4. The hit with increment_combo off does not reach
  // even the visible counter.
  EXPECT_EQ(attacker.visible_combo_count, 4);
}

TEST_F(FighterComboCount, HugeProrationSaturatesAndNonScalingHitsDoNotCount) {
  HitboxData opener = DefensePair::melee();
  opener.damage_proration = 900000;
  victim.increment_opponent_combo(opener);
  // Held at 15, which is already enough to push any staled hit to the floor.
  EXPECT_EQ(attacker.combo_proration, 15);
  // Cleared so that the flag cannot be the reason the next hit goes uncounted; only scale_combo
  // is.
  attacker.melee_attack_combo_scaling_applied = false;
  HitboxData plain = DefensePair::melee();
  plain.scale_combo = false;
  victim.increment_opponent_combo(plain);
  EXPECT_EQ(attacker.combo_count, 1);
  EXPECT_EQ(attacker.visible_combo_count, 2);
  EXPECT_EQ(damage_dealt(100), 100);  // count 1: no proration yet
  ++attacker.combo_count;
  // At count 2 the proration starts to apply: 1 + 15 stales lie past the limit, so 100 becomes 20.
  EXPECT_EQ(damage_dealt(100), 20);
}

TEST_F(FighterComboCount, ResetEndsTheComboOnBothSides) {
  test::RecordingAchievementStore store;
  // Installed before the reset, because it is reset_combo that reports the achievement.
  attacker.presentation_session.achievements = &store;
  attacker.combo_count = 3;
  attacker.combo_damage = 800;
  attacker.combo_proration = 2;
  attacker.combo_proration_set = true;
  attacker.parry_combo = true;
  attacker.stack_move_in_combo("Jab");
  attacker.stack_move_in_combo("Jab");
  // Repeats of a move are counted under its name, and the count is stored as a 64-bit integer.
  EXPECT_EQ(attacker.combo_moves_used.get("Jab"), engine::Variant(std::int64_t{2}));
  victim.grounded_hits_taken = 4;
  victim.hit_out_of_brace = victim.braced_attack = true;
  // Called on the attacker alone, yet it also has to clear the grounded hits and brace flags on
  // the victim.
  attacker.reset_combo();
  EXPECT_EQ(attacker.combo_count, 0);
  EXPECT_EQ(attacker.combo_damage, 0);
  EXPECT_FALSE(attacker.combo_proration_set);
  EXPECT_FALSE(attacker.parry_combo);
  EXPECT_FALSE(attacker.touch_of_death);
  EXPECT_TRUE(attacker.combo_moves_used.empty());
  EXPECT_EQ(victim.grounded_hits_taken, 0);
  EXPECT_FALSE(victim.hit_out_of_brace);
  EXPECT_FALSE(victim.braced_attack);
  EXPECT_EQ(store.unlocked, std::vector<std::string>{"ACH_5000_DAMAGE"});
}

class FighterSteering : public FighterDamage {};

TEST_F(FighterSteering, ScalingRisesWithTheComboWithinItsBounds) {
  struct Case {
    std::int64_t combo_count;
    std::int64_t lookahead;
    const char* expected;
  };
  // The strength runs in a line from 1 to 6 over 15 hits: 3 hits give 1 + 5 * 3 / 15 = 2. The
  // lookahead is added to the count, so 14 and 1 act as 15. Counts outside 0 to 15 are held at the
  // ends.
  const Case cases[] = {{0, 0, "1"}, {3, 0, "2"}, {14, 1, "6"}, {15, 0, "6"}, {40, 0, "6"}, {-3, 0, "1"}};
  for (const Case& c : cases) {
    attacker.combo_count = c.combo_count;
    EXPECT_TRUE(fixed_near(victim.get_di_scaling(true, c.lookahead), c.expected)) << c.combo_count;
  }
  victim.min_di_scaling = Fixed::from_int(2);
  victim.max_di_scaling = Fixed::from_int(4);
  victim.di_combo_limit = 0;  // treated as 1: full scaling from the first hit
  attacker.combo_count = 1;
  // With the limit taken as 1, a single hit already reaches the raised maximum of 4.
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(), "4"));
}

TEST_F(FighterSteering, ProrationCountsOnceArmedAndBracesChangeTheStrength) {
  attacker.combo_count = 2;
  attacker.combo_proration = 2;
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(), "1.666666667"));
  // Until this call the proration is ignored: 1 + 5 * 2 / 15 = 1.667. Afterwards it joins the
  // count, 1 + 5 * 4 / 15 = 2.333.
  victim._arm_prorated_di();  // an actionable moment: the opponent's proration is armed
  EXPECT_TRUE(attacker.combo_proration_ready);
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(), "2.333333333"));
  // The victim's own switch can leave the proration out again even though the opponent's is armed.
  victim.prorated_di = false;
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(), "1.666666667"));

  victim.braced_attack = true;
  victim.di_modifier = Fixed::from_int(2);
  // 1.667 doubled by the modifier and raised by half for the brace gives 5. Passing false leaves
  // out the brace part, hence 3.333.
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(), "5"));
  EXPECT_TRUE(fixed_near(victim.get_di_scaling(false), "3.333333333"));
  victim.hit_out_of_brace = true;
  // Being hit out of a brace removes steering entirely, ahead of the modifier and the minimum.
  EXPECT_EQ(victim.get_di_scaling(), Fixed::zero());
  EXPECT_EQ(victim.get_scaled_di({Fixed::from_int(100), Fixed::zero()}), FixedVec2{});
}

TEST_F(FighterSteering, ScaledInputIsCutToTheScalingLength) {
  attacker.combo_count = 3;  // scaling 2
  const FixedVec2 full = victim.get_scaled_di({Fixed::from_int(-100), Fixed::zero()});
  // Input runs to 100 per axis, so a full push comes out at exactly the scaling of 2 with its sign
  // kept.
  EXPECT_EQ(full, (FixedVec2{Fixed::from_int(-2), Fixed::zero()}));
  const FixedVec2 diagonal = victim.get_scaled_di({Fixed::from_int(100), Fixed::from_int(100)});
  // A full diagonal is about 141 long and would exceed the limit. It is shortened to length 2 with
  // both parts equal, so corners give no extra strength.
  EXPECT_TRUE(fixed_near(FixedMath::vec_len(diagonal.x, diagonal.y), "2"));
  EXPECT_EQ(diagonal.x, diagonal.y);
  const FixedVec2 partial = victim.get_scaled_di({Fixed::from_int(50), Fixed::zero()});
  // Half input gives half of 2: the length is only cut when too long, not stretched to the limit.
  EXPECT_EQ(partial, (FixedVec2{Fixed::from_int(1), Fixed::zero()}));
  // A zero input has no direction to scale, and has to come back as zero.
  EXPECT_EQ(victim.get_scaled_di({}), FixedVec2{});
}

}  // namespace
}  // namespace sim::test
