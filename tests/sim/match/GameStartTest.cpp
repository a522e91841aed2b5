/*
 * Starts matches from match records and checks what start_game leaves behind: the fighters'
 * positions, health, meter, seeds and settings, and the match's own counters. A test builds a
 * record from the fixture's default one, changes a few keys and hands it to a GameWorld, then
 * reads the results from the two fighters and the game. Refused records are covered too: they must
 * leave no players or objects and give an error naming the cause. Settings on the game itself,
 * such as the ghost flag, have to be made before the start, because the start passes them on.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/ValueHash.h"
#include "sim/match/GameFixture.h"

namespace sim {
namespace {

using engine::Dictionary;
using engine::Variant;

// The world is built unstarted, so a test can still choose the record or set flags on the game
// before it calls start_ok.
class GameStartTest : public ::testing::Test {
 protected:
  test::GameWorld world;

  // Begins with the default record and sets the entries in order, so a given value replaces the
  // default under the same key and the remaining keys keep theirs.
  static Dictionary record_with(std::initializer_list<std::pair<const char*, Variant>> entries) {
    Dictionary record = test::GameWorld::match_data();
    for (const auto& [key, value] : entries) record.set(key, value);
    return record;
  }
};

TEST_F(GameStartTest, FightersStartAtTheRecordsDistanceAtFullHealth) {
  world.start_ok(record_with({{"char_distance", 150}}));
  Fighter& p1 = world.p1();
  Fighter& p2 = world.p2();
  // The record's distance is measured from the stage centre to one fighter, so 150 puts them 300
  // apart, at -150 and 150.
  EXPECT_EQ(p1.get_pos(), (engine::Vector2i{-150, 0}));
  EXPECT_EQ(p2.get_pos(), (engine::Vector2i{150, 0}));
  EXPECT_EQ(p1.hp, p1.MAX_HEALTH);
  EXPECT_EQ(p2.hp, p2.MAX_HEALTH);
  EXPECT_EQ(p1.get_facing_int(), 1);
  EXPECT_EQ(p2.get_facing_int(), -1);
  EXPECT_EQ(p1.opponent(), &p2);
  EXPECT_EQ(p2.opponent(), &p1);
  EXPECT_EQ(p1.id, 1);
  EXPECT_EQ(p2.id, 2);
  EXPECT_EQ(p1.stage_width, 1100);
  EXPECT_TRUE(world.game->game_started);
  // The counter stands one before the first tick, so that the first simulated tick is number 0.
  EXPECT_EQ(world.game->current_tick, -1);
  // The two fighters take numbers 1 and 2; the next spawned object gets 3.
  EXPECT_EQ(world.game->spawn_counter, 2);
  EXPECT_EQ(world.game->time, 3000);
}

TEST_F(GameStartTest, WholeRealsFromJsonTextReachTheMatchAndTheFighters) {
  world.start_ok(record_with({{"char_distance", 200.0},
                              {"char_height", 50.0},
                              {"stage_width", 900.0},
                              {"ceiling_height", 300.0},
                              {"di_combo_limit", 4.0}}));
  // Up is negative y, so a height of 50 becomes -50 for both sides.
  EXPECT_EQ(world.p1().get_pos(), (engine::Vector2i{-200, -50}));
  EXPECT_EQ(world.p2().get_pos(), (engine::Vector2i{200, -50}));
  for (Fighter* fighter : {&world.p1(), &world.p2()}) {
    EXPECT_EQ(fighter->stage_width, 900);
    EXPECT_EQ(fighter->ceiling_height, 300);
    EXPECT_EQ(fighter->di_combo_limit, 4);
  }
  // The kept record holds whole numbers, as a replay of the match will.
  EXPECT_EQ(world.game->match_data.get("stage_width"), Variant(std::int64_t{900}));
}

TEST_F(GameStartTest, SeedsEachSideFromTheMatchSeed) {
  world.start_ok(record_with({{"seed", 99}}));
  const auto hash = [](std::int64_t n) { return static_cast<std::int64_t>(engine::value_hash_int(n)); };
  // Side 1 hashes the match seed itself and side 2 the seed plus one, here 99 and 100, so the two
  // sides draw from different sequences.
  EXPECT_EQ(world.p1().logic_rng_seed, hash(99));
  EXPECT_EQ(world.p1().logic_rng_static_seed, hash(99));
  EXPECT_EQ(world.p2().logic_rng_seed, hash(100));
}

TEST_F(GameStartTest, MatchSettingsReachTheFightersAndNullKeepsTheirOwn) {
  world.start_ok(record_with({{"turbo_mode", true},
                              {"di_combo_limit", Variant()},
                              {"has_ceiling", false},
                              {"ceiling_height", 250},
                              {"gravity_enabled", false},
                              {"game_length", 600}}));
  for (Fighter* fighter : {&world.p1(), &world.p2()}) {
    EXPECT_TRUE(fighter->turbo_mode);
    // The record's null means no override, so the fighter keeps its own limit of 15. The null must
    // not be read as 0, which is refused as out of range.
    EXPECT_EQ(fighter->di_combo_limit, 15);
    EXPECT_FALSE(fighter->has_ceiling);
    EXPECT_EQ(fighter->ceiling_height, 250);
    EXPECT_FALSE(fighter->gravity_enabled);
  }
  EXPECT_FALSE(world.game->has_ceiling);
  EXPECT_EQ(world.game->time, 600);
}

// Expected meter and health of both sides for one record; extra holds the keys set on top of the
// default record.
struct MeterCase {
  const char* what;
  Dictionary extra;
  std::int64_t p1_supers, p1_meter, p1_hp, p2_supers, p2_meter, p2_hp;
};

class GameStartMeterTest : public ::testing::TestWithParam<MeterCase> {};

TEST_P(GameStartMeterTest, StartingMeterAndHealth) {
  test::GameWorld world;
  Dictionary record = test::GameWorld::match_data();
  for (const auto& [key, value] : GetParam().extra) record.set(key, value);
  world.start_ok(record);
  const MeterCase& c = GetParam();
  EXPECT_EQ(world.p1().supers_available, c.p1_supers);
  EXPECT_EQ(world.p1().super_meter, c.p1_meter);
  EXPECT_EQ(world.p1().hp, c.p1_hp);
  EXPECT_EQ(world.p1().trail_hp, c.p1_hp);
  EXPECT_EQ(world.p2().supers_available, c.p2_supers);
  EXPECT_EQ(world.p2().super_meter, c.p2_meter);
  EXPECT_EQ(world.p2().hp, c.p2_hp);
}

// Starting meter is text counted in bars. The whole part becomes supers and the rest becomes
// meter: "1.2" gives 1 super and 25, which fits a bar of 125, and "0.5" gives 62.5, rounded up to
// 63. Starting health is a percentage, so 50 of 1500 is 750. With the asymmetrical flag the shared
// "2" is ignored, and a side without its own key gets no meter and full health.
INSTANTIATE_TEST_SUITE_P(
    Records, GameStartMeterTest,
    ::testing::Values(MeterCase{"TwoBars", Dictionary{{"starting_meter", "2.0"}}, 2, 0, 1500, 2, 0, 1500},
                      MeterCase{"OneBarAndAFifth", Dictionary{{"starting_meter", "1.2"}}, 1, 25, 1500, 1, 25,
                                1500},
                      MeterCase{"AsymmetricIgnoresTheShared",
                                Dictionary{{"asymmetrical_health_meter", true},
                                           {"starting_meter", "2"},
                                           {"p1_starting_health", 50},
                                           {"p2_starting_meter", "0.5"}},
                                0, 0, 750, 0, 63, 1500}),
    [](const ::testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.what); });

TEST_F(GameStartTest, TrainingDummyOnlyInALocalMatchThatIsNoReplay) {
  world.start_ok(record_with({{"p2_dummy", true}}));
  EXPECT_TRUE(world.p2().dummy);
  EXPECT_FALSE(world.p1().dummy);

  // A started match refuses another start, so the replay variant needs a world of its own.
  test::GameWorld replay_world;
  replay_world.start_ok(record_with({{"p2_dummy", true}, {"replay", true}}));
  EXPECT_FALSE(replay_world.p2().dummy);
}

TEST_F(GameStartTest, AGhostNeverSpectates) {
  // The flag must be set before the start, which copies it to the fighters and lets it overrule
  // the record's spectating key.
  world.game->is_ghost = true;
  world.start_ok(record_with({{"spectating", true}}));
  EXPECT_FALSE(world.game->spectating);
  EXPECT_TRUE(world.p1().is_ghost);
}

struct StartRefusal {
  const char* what;
  Dictionary record;
  // Matched as a part of the error text, so a case can pin the side and key without fixing the
  // whole message.
  const char* error_part;
};

class GameStartRefusalTest : public ::testing::TestWithParam<StartRefusal> {};

// The sides are keyed by the integers 1 and 2, not by text.
Dictionary characters(const char* p1, const char* p2) {
  Dictionary record = test::GameWorld::match_data();
  record.set("selected_characters", Dictionary{{std::int64_t{1}, Dictionary{{"name", p1}}},
                                               {std::int64_t{2}, Dictionary{{"name", p2}}}});
  return record;
}

TEST_P(GameStartRefusalTest, BuildsNothingAndSaysWhy) {
  test::GameWorld world;
  const GameStartResult result = world.start(GetParam().record);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error().find(GetParam().error_part), std::string::npos) << result.error();
  // Even when side 2 is the bad one, side 1 must not be left behind half built.
  EXPECT_EQ(world.game->get_player(1), nullptr);
  EXPECT_EQ(world.game->get_player(2), nullptr);
  EXPECT_TRUE(world.game->objects().empty());
  EXPECT_FALSE(world.game->game_started);
  // The refused match can still start from a good record.
  world.start_ok();
}

Dictionary bad_setting() {
  Dictionary record = test::GameWorld::match_data();
  record.set("di_combo_limit", 0);
  return record;
}

Dictionary missing_seed() {
  Dictionary record = test::GameWorld::match_data();
  record.erase("seed");
  return record;
}

// The side prefix shows which fighter the start stopped at. A missing key concerns the whole
// record, so its error carries no side.
INSTANTIATE_TEST_SUITE_P(
    Records, GameStartRefusalTest,
    ::testing::Values(StartRefusal{"UnknownCharacter", characters("Tester", "Nobody"),
                                   "side 2: unknown character \"Nobody\""},
                      StartRefusal{"SceneMissing", characters("Missing", "Tester"), "side 1: "},
                      StartRefusal{"NotAFighter", characters("Tester", "NotAFighter"), "is no fighter"},
                      StartRefusal{"SettingOutOfRange", bad_setting(), "side 1: di_combo_limit"},
                      StartRefusal{"MissingKey", missing_seed(), "seed: missing"}),
    [](const ::testing::TestParamInfo<StartRefusal>& info) { return std::string(info.param.what); });

TEST_F(GameStartTest, SceneNamesStartWithoutTheRegistry) {
  // A scene path is accepted in place of a registered name, and both kinds can be mixed in one
  // record.
  world.start_ok(characters("res://TestFighter", "Tester"));
  EXPECT_EQ(world.p1().current_state()->get_name(), "Wait");
}

TEST_F(GameStartTest, AStartedMatchRefusesASecondStart) {
  world.start_ok();
  EXPECT_EQ(world.start().error(), "the match has already started");
  EXPECT_EQ(world.game->objects().size(), 2u);
}

TEST_F(GameStartTest, TicksLeftCountDownFromTheLengthAndStopAtZero) {
  world.start_ok(record_with({{"game_length", 100}}));
  // Ticks left is the length minus the current tick: 100 - (-1) = 101 before the first tick, 100 -
  // 40 = 60 later, and 100 - 150 is held at 0.
  EXPECT_EQ(world.game->get_ticks_left(), 101);
  world.game->current_tick = 40;
  EXPECT_EQ(world.game->get_ticks_left(), 60);
  world.game->current_tick = 150;
  EXPECT_EQ(world.game->get_ticks_left(), 0);
}

}  // namespace
}  // namespace sim
