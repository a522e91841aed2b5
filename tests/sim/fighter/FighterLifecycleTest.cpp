/*
 * Checks a fighter outside of combat: its starting values, the match modes applied by init,
 * facing, displayed health, walls, the state hash and the filter on match settings. Tests build a
 * FighterPair, write fields directly and read the result. Queries such as the hash and the
 * opponent's direction work on the snapshot that update_data takes, so a test that moves a fighter
 * has to call it before asking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/fighter/FighterFixture.h"
#include "sim/object/MatchContext.h"

namespace sim::test {
namespace {

TEST(FighterLifecycle, ConstantsAndStartingValues) {
  EXPECT_EQ(Fighter::MAX_SUPER_METER, 125);
  EXPECT_EQ(Fighter::MAX_SUPERS, 9);
  EXPECT_EQ(Fighter::MAX_BURST_METER, 1500);
  EXPECT_EQ(Fighter::BURST_BUILD_SPEED, 4);
  EXPECT_EQ(Fighter::ACH_5000_DAMAGE, "ACH_5000_DAMAGE");

  FighterPair pair;
  Fighter& f = *pair.p1;
  EXPECT_EQ(f.MAX_HEALTH, 1500);
  EXPECT_EQ(f.hp, 1500);
  EXPECT_EQ(f.trail_hp, 1500);
  EXPECT_EQ(f.bursts_available, 1);  // START_BURSTS with bursts on
  EXPECT_EQ(f.burst_meter, 0);
  EXPECT_EQ(f.feints, 2);
  EXPECT_EQ(f.air_movements_left, 1);  // one fewer than num_air_movements in neutral
  EXPECT_EQ(f.supers_available, 0);
  EXPECT_EQ(f.super_meter, 0);
  // Printed without trailing zeros, so a whole fixed value reads "6" and not "6.0".
  EXPECT_EQ(f.max_di_scaling.to_string(), "6");
  EXPECT_EQ(f.di_combo_limit, 15);
  EXPECT_EQ(f.parry_combo_scaling.to_string(), "0.85");
  EXPECT_EQ(f.ghost_blocked_melee_attack, -1);
  EXPECT_EQ(f.style_aura_burst_tick, -100000);
  EXPECT_TRUE(f.is_in_group("Fighter"));
  EXPECT_EQ(f.get_opponent(), pair.p2);
  EXPECT_EQ(pair.p2->get_opponent(), pair.p1);
  // The data dictionary is already filled at this point, although the test has not called
  // update_data.
  EXPECT_EQ(f.data().as_dictionary().get("state_data").as_dictionary().get("combo count"),
            engine::Variant(0));
}

TEST(FighterLifecycle, InitAppliesMatchModes) {
  FighterPair ko(engine::Dictionary{{"one_hit_ko", true}, {"burst_enabled", false}});
  EXPECT_EQ(ko.p1->MAX_HEALTH, 1);
  EXPECT_EQ(ko.p1->hp, 1);
  EXPECT_EQ(ko.p1->bursts_available, 0);

  FighterPair infinite(engine::Dictionary{{"infinite_resources", true}});
  // Both resources start at their caps, MAX_SUPERS and MAX_SUPER_METER.
  EXPECT_EQ(infinite.p1->supers_available, 9);
  EXPECT_EQ(infinite.p1->super_meter, 125);

  FighterPair di(engine::Dictionary{{"min_di_scaling", "4.0"}, {"max_di_scaling", "2.0"}});
  EXPECT_EQ(di.p1->min_di_scaling.to_string(), "4");
  // With a minimum of 4 above a maximum of 2, the maximum is raised to the minimum, so the range
  // is never upside down.
  EXPECT_EQ(di.p1->max_di_scaling.to_string(), "4");
}

TEST(FighterLifecycle, SecondInitKeepsOneBurst) {
  FighterPair pair;
  pair.p1->init();
  EXPECT_EQ(pair.p1->bursts_available, Fighter::MAX_BURSTS);
  EXPECT_EQ(pair.p1->hp, 1500);
}

TEST(FighterLifecycle, FacingAndDirectionQueries) {
  FighterPair pair;
  Fighter& f = *pair.p1;
  EXPECT_EQ(f.get_opponent_dir(), 1);
  f.reverse_state = true;
  f.set_facing(1);
  // reverse_state turns the requested side around, so 1 becomes -1. Passing true as the second
  // argument skips that and sets the side as given.
  EXPECT_EQ(f.get_facing_int(), -1);
  f.set_facing(1, true);
  EXPECT_EQ(f.get_facing_int(), 1);
  // Must be off again, or set_facing(-1) below would turn the fighter to 1.
  f.reverse_state = false;

  // Level with the opponent: no direction, and the facing stays.
  f.set_pos(100, 0);
  f.update_data();
  // The side away from the starting one, so that update_facing leaving it alone can be told from a
  // reset to 1.
  f.set_facing(-1);
  EXPECT_EQ(f.get_opponent_dir(), 0);
  f.update_facing();
  EXPECT_EQ(f.get_facing_int(), -1);
}

TEST(FighterLifecycle, VisualHealthAndWalls) {
  FighterPair pair;
  Fighter& f = *pair.p1;
  f.hp = 750;
  // Shown health does not fall in step with real health: half of 1500 shows as 1500 * 0.5^1.5 =
  // 530.33, not 750. One getter returns a fixed value, cut to 530 here, the other a floating-point
  // one.
  EXPECT_EQ(f.visual_hp().to_int_trunc(), 530);
  EXPECT_NEAR(f.get_visual_hp(), 530.33, 0.01);

  f.stage_width = 100;
  f.set_pos(-95, 0);  // collision box half width 10: its left edge is past the wall
  f.update_data();
  EXPECT_EQ(f.touching_which_wall(), -1);
  // The position has not changed and the box still reaches past the wall, but a fighter moving
  // away from it no longer counts as touching.
  f.set_vel(3, 0);
  f.update_data();
  EXPECT_EQ(f.touching_which_wall(), 0);
}

// What the logic generators mix in: it moves with position, velocity, steering and state, and with
// nothing else.
class FighterStateHash : public ::testing::Test {
 protected:
  FighterPair pair;
  Fighter& f = *pair.p1;
};

TEST_F(FighterStateHash, ChangesExactlyWithPositionVelocitySteeringAndState) {
  struct Case {
    const char* what;
    void (*change)(Fighter&);
    bool changes;
  };
  const Case cases[] = {
      {"position", [](Fighter& x) { x.set_pos(-99, 0); }, true},
      {"height", [](Fighter& x) { x.set_pos(-100, -1); }, true},
      {"velocity", [](Fighter& x) { x.set_vel(Fixed::from_text("0.5"), Fixed::zero()); }, true},
      {"steering x", [](Fighter& x) { x.current_di.x = Fixed::from_int(100); }, true},
      {"steering y", [](Fighter& x) { x.current_di.y = Fixed::from_int(-100); }, true},
      {"state", [](Fighter& x) { x.change_state("Jab"); }, true},
      {"health", [](Fighter& x) { x.hp = 3; }, false},
      {"meter", [](Fighter& x) { x.super_meter = 100; }, false},
      {"combo", [](Fighter& x) { x.combo_count = 4; }, false},
      {"facing", [](Fighter& x) { x.set_facing(-1); }, false},
  };
  for (const Case& c : cases) {
    // A new pair for each case keeps one change from carrying over into the next comparison.
    FighterPair fresh;
    Fighter& x = *fresh.p1;
    const std::int64_t before = x.get_state_hash();
    c.change(x);
    // Brings the change into the snapshot that the hash reads. Without it the position cases would
    // report no change. The rows marked false also show that this call does not move the hash by
    // itself.
    x.update_data();
    EXPECT_EQ(x.get_state_hash() != before, c.changes) << c.what;
  }
}

TEST_F(FighterStateHash, ReadsTheSnapshot) {
  const std::int64_t before = f.get_state_hash();
  f.set_pos(-50, 0);
  // The position is new but the snapshot is old, so the hash still stands.
  EXPECT_EQ(f.get_state_hash(), before);
  f.update_data();
  EXPECT_NE(f.get_state_hash(), before);
}

TEST_F(FighterStateHash, EqualOnAClone) {
  // A fraction and negative values, together with steering and another state below, give each
  // hashed part something other than its default for the clone to carry.
  f.set_vel(Fixed::from_text("1.25"), Fixed::from_int(-3));
  f.current_di = {Fixed::from_int(40), Fixed::from_int(-70)};
  f.change_state("Jab");
  f.update_data();
  MatchContext& clone = pair.world.add_clone();
  auto* twin = dynamic_cast<Fighter*>(clone.find_object("P1"));
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->get_state_hash(), f.get_state_hash());
  // The clone's fighter points at the P2 inside the clone, not at the one in the live match.
  EXPECT_EQ(twin->get_opponent(), clone.find_object("P2"));
  // The clone goes on by itself.
  twin->set_pos(0, 0);
  twin->update_data();
  EXPECT_NE(twin->get_state_hash(), f.get_state_hash());
}

}  // namespace
}  // namespace sim::test

namespace sim::test {
namespace {

// Both sides of a case hold the same numbers in different places. Positions (0, -100) and (-100,
// 0), for instance, both add up to -100, so a hash that merely summed its inputs would not tell
// them apart. The last case moves the 7 from velocity to steering.
TEST_F(FighterStateHash, TellsTradedPlacesApart) {
  struct Case {
    const char* what;
    void (*first)(Fighter&);
    void (*second)(Fighter&);
  };
  const Case cases[] = {
      {"position", [](Fighter& x) { x.set_pos(0, -100); }, [](Fighter& x) { x.set_pos(-100, 0); }},
      {"velocity", [](Fighter& x) { x.set_vel(2, 5); }, [](Fighter& x) { x.set_vel(5, 2); }},
      {"steering",
       [](Fighter& x) {
         x.current_di = {Fixed::from_int(30), Fixed::from_int(-10)};
       },
       [](Fighter& x) {
         x.current_di = {Fixed::from_int(-10), Fixed::from_int(30)};
       }},
      {"velocity and steering",
       [](Fighter& x) {
         x.set_vel(7, 0);
         x.current_di = {};
       },
       [](Fighter& x) {
         x.set_vel(0, 0);
         x.current_di = {Fixed::from_int(7), Fixed::zero()};
       }},
  };
  for (const Case& c : cases) {
    // The two pairs start out identical, so a difference in the hash can come only from the two
    // changes.
    FighterPair a;
    FighterPair b;
    c.first(*a.p1);
    c.second(*b.p1);
    a.p1->update_data();
    b.p1->update_data();
    EXPECT_NE(a.p1->get_state_hash(), b.p1->get_state_hash()) << c.what;
  }
}

TEST(FighterMatchSettings, OnlyWhitelistedKeysReachTheFighterWithinTheirRanges) {
  FighterPair pair;
  Fighter& f = *pair.p1;
  // Ten keys with three outcomes: four are applied, three are refused with a message, and three
  // (the null turbo_mode, hp and MAX_HEALTH) appear in neither list and change nothing. A
  // stage_width of 20 counts as applied because it is clamped to 100, while an out-of-range
  // di_combo_limit is refused.
  const MatchSettingsResult result =
      apply_match_settings(f,
                           engine::Dictionary{{"stage_width", 20},
                                              {"has_ceiling", true},
                                              {"ceiling_height", 300},
                                              {"gravity_enabled", false},
                                              {"di_combo_limit", 0},
                                              {"min_di_scaling", "-1"},
                                              {"burst_enabled", "yes"},
                                              {"turbo_mode", engine::Variant()},
                                              {"hp", 1},
                                              {"MAX_HEALTH", 9999}},
                           engine::ClassRegistry::global());
  EXPECT_EQ(f.stage_width, 100);  // held to the stage the match builds
  EXPECT_TRUE(f.has_ceiling);
  EXPECT_EQ(f.ceiling_height, 300);
  EXPECT_FALSE(f.gravity_enabled);
  // Refused values keep the field.
  EXPECT_EQ(f.di_combo_limit, 15);
  EXPECT_EQ(f.min_di_scaling, Fixed::one());
  EXPECT_TRUE(f.burst_enabled);
  EXPECT_FALSE(f.turbo_mode);
  EXPECT_EQ(f.hp, 1500);
  EXPECT_EQ(f.MAX_HEALTH, 1500);
  // One refusal makes the whole result false, even though the other settings have taken effect.
  EXPECT_FALSE(result);
  ASSERT_EQ(result.refused.size(), 3u);
  EXPECT_EQ(result.error(), result.refused[0]);
  // The refusals do not come in the order the keys are written above. Each entry begins with its
  // key, and only that beginning is compared, so the rest of the message may change freely.
  EXPECT_EQ(result.refused[0].rfind("burst_enabled: ", 0), 0u);
  EXPECT_EQ(result.refused[1].rfind("min_di_scaling: ", 0), 0u);
  EXPECT_EQ(result.refused[2].rfind("di_combo_limit: ", 0), 0u);
  EXPECT_EQ(result.applied,
            (std::vector<std::string>{"stage_width", "gravity_enabled", "has_ceiling", "ceiling_height"}));

  // The upper end is clamped the same way: 90000 becomes 50000.
  apply_match_settings(f, engine::Dictionary{{"stage_width", 90000}}, engine::ClassRegistry::global());
  EXPECT_EQ(f.stage_width, 50000);
}

TEST(FighterMatchSettings, AZeroComboLimitSetDirectlyDoesNotDivideByZero) {
  FighterPair pair;
  Fighter& f = *pair.p1;
  f.di_combo_limit = 1;
  const Fixed at_one = f.get_di_scaling();
  // Written straight to the field, because apply_match_settings refuses a 0. The steering
  // calculation then treats it like a limit of 1.
  f.di_combo_limit = 0;
  EXPECT_EQ(f.get_di_scaling(), at_one);
}

}  // namespace
}  // namespace sim::test
