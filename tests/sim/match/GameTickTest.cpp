/*
 * Checks what one tick of a match does: which fighter steps first, how two fighters on the same x
 * are parted, how spawned objects are named, bounded and removed, and when the match pauses or
 * ends. The first two groups call the resolving step directly on a prepared match; the others run
 * whole ticks through the world. The last group clones a running match and steps original and copy
 * side by side, comparing hashes to show that a copy carries the complete simulation state. Ghost
 * copies and hooks are tested on the same clones.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/hitbox/Hitbox.h"
#include "sim/match/GameFixture.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/states/CharacterState.h"

namespace sim {
namespace {

// The cast is unchecked, so the name must belong to a state the test fighter has and that state
// must be a CharacterState.
CharacterState& state_of(Fighter& fighter, const char* name) {
  return *static_cast<CharacterState*>(fighter.get_state(name));
}

// The fighter renames its hitboxes after itself ("P1_HB_0"), so the box is found by its class.
Hitbox& jab_hitbox(Fighter& fighter) {
  for (engine::Node* child : state_of(fighter, "Jab").get_children()) {
    if (auto* hitbox = dynamic_cast<Hitbox*>(child)) return *hitbox;
  }
  throw std::logic_error("the test fighter's Jab has no hitbox");
}

// ---- Port priority ----

struct PriorityCase {
  // One rule of the step order: setup changes the two freshly started fighters, and first_side is
  // the id expected to step first.
  const char* what;
  std::function<void(Fighter& p1, Fighter& p2)> setup;
  std::int64_t first_side;
};

class GamePortPriorityTest : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(GamePortPriorityTest, DecidesWhoStepsFirst) {
  test::GameWorld world;
  world.start_ok();
  GetParam().setup(world.p1(), world.p2());
  const std::array<Fighter*, 2> order = world.game->resolve_port_priority();
  EXPECT_EQ(order[0]->id, GetParam().first_side);
  // 3 minus a side gives the other one: 1 becomes 2 and 2 becomes 1.
  EXPECT_EQ(order[1]->id, 3 - GetParam().first_side);
}

// Enters the Jab and then edits its hitbox in place, so start tick and damage are the values the
// priority rules compare.
void jab(Fighter& fighter, std::int64_t start_tick, std::int64_t damage) {
  fighter.change_state("Jab");
  jab_hitbox(fighter).start_tick = start_tick;
  jab_hitbox(fighter).damage = damage;
}

// The cases follow the order of the rules, and a tie passes on to the next: lower tick priority,
// being hurt, attacking, later hitbox start, higher damage, a clearly lower penalty, beating
// backdashes, and lower health fraction. If nothing decides, P1 steps first. To show that a rule
// outranks a later one, a case sets both against each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, GamePortPriorityTest,
    ::testing::Values(PriorityCase{"AllEqualP1", [](Fighter&, Fighter&) {}, 1},
                      PriorityCase{"LowerTickPriority",
                                   [](Fighter& p1, Fighter&) { state_of(p1, "Wait").tick_priority = 1; }, 2},
                      PriorityCase{"TickPriorityBeatsHurt",
                                   [](Fighter& p1, Fighter& p2) {
                                     // -1 is below P2's default priority, which puts P1 first
                                     // although it is hurt and P2 is attacking.
                                     state_of(p1, "Wait").tick_priority = -1;
                                     state_of(p1, "Wait").is_hurt_state = true;
                                     jab(p2, 3, 50);
                                   },
                                   1},
                      PriorityCase{"HurtStepsAfterTheAttacker",
                                   [](Fighter& p1, Fighter& p2) {
                                     state_of(p1, "Wait").is_hurt_state = true;
                                     jab(p2, 3, 50);
                                   },
                                   2},
                      PriorityCase{"BothHurtP2",
                                   [](Fighter& p1, Fighter& p2) {
                                     // With both sides hurt there is no attacker to favour, and
                                     // the rule settles on P2 instead of falling through to P1.
                                     state_of(p1, "Wait").is_hurt_state = true;
                                     state_of(p2, "Wait").is_hurt_state = true;
                                   },
                                   2},
                      PriorityCase{"OnlyAttackerFirst", [](Fighter&, Fighter& p2) { jab(p2, 3, 50); }, 2},
                      PriorityCase{"LaterHitboxFirst",
                                   [](Fighter& p1, Fighter& p2) {
                                     jab(p1, 3, 50);
                                     // The later start wins, 5 against 3, although this hit does
                                     // far less damage, 10 against 50.
                                     jab(p2, 5, 10);
                                   },
                                   2},
                      PriorityCase{"SameStartMoreDamageFirst",
                                   [](Fighter& p1, Fighter& p2) {
                                     jab(p1, 3, 10);
                                     jab(p2, 3, 50);
                                   },
                                   2},
                      PriorityCase{"SameStartSameDamageUndecided",
                                   [](Fighter& p1, Fighter& p2) {
                                     jab(p1, 3, 50);
                                     jab(p2, 3, 50);
                                     // Start and damage are equal, so the decision falls to the
                                     // penalties: 40 against none lets P2 go first. Without this
                                     // line the result would be P1, which could not show that the
                                     // later rules are reached.
                                     p1.penalty = 40;
                                   },
                                   2},
                      PriorityCase{"PenaltiesNineApartUndecided",
                                   [](Fighter& p1, Fighter& p2) {
                                     // 29 - 20 = 9 is one short of the gap that counts, so the
                                     // case falls through to P1.
                                     p1.penalty = 29;
                                     p2.penalty = 20;
                                   },
                                   1},
                      PriorityCase{"PenaltiesTenApartLowerFirst",
                                   [](Fighter& p1, Fighter& p2) {
                                     // 30 - 20 = 10 is the smallest gap that counts, and the lower
                                     // penalty steps first.
                                     p1.penalty = 30;
                                     p2.penalty = 20;
                                   },
                                   2},
                      PriorityCase{"BeatsBackdashFirst",
                                   [](Fighter&, Fighter& p2) { state_of(p2, "Wait").beats_backdash = true; },
                                   2},
                      PriorityCase{"EqualHealthFractionsP1",
                                   [](Fighter& p1, Fighter& p2) {
                                     // 750 of 1500 and 500 of 1000 are both one half. Fractions
                                     // are compared, not points, or P2 would go first with its
                                     // 500.
                                     p1.hp = 750;
                                     p2.MAX_HEALTH = 1000;
                                     p2.hp = 500;
                                   },
                                   1},
                      PriorityCase{"LowerHealthFractionFirst",
                                   [](Fighter& p1, Fighter& p2) {
                                     // 800 of 1500 is about 0.53 against P2's 0.5, so P2 has the
                                     // lower share.
                                     p1.hp = 800;
                                     p2.MAX_HEALTH = 1000;
                                     p2.hp = 500;
                                   },
                                   2}),
    [](const ::testing::TestParamInfo<PriorityCase>& info) { return std::string(info.param.what); });

// ---- Same x ----

struct SameXCase {
  // Both fighters are put on x; p1_x and p2_x are where they must stand afterwards. A facing of 1
  // looks right and -1 looks left.
  const char* what;
  std::int64_t x;
  std::int64_t tick;
  std::int64_t p1_facing;
  std::int64_t p2_facing;
  std::int64_t p1_x;
  std::int64_t p2_x;
};

class GameSameXTest : public ::testing::TestWithParam<SameXCase> {};

TEST_P(GameSameXTest, MovesOneFighterByOne) {
  test::GameWorld world;
  world.start_ok();
  const SameXCase& c = GetParam();
  Fighter& p1 = world.p1();
  Fighter& p2 = world.p2();
  p1.set_pos(c.x, 0);
  p2.set_pos(c.x, 0);
  p1.set_facing(c.p1_facing);
  p2.set_facing(c.p2_facing);
  // Refreshes the fighters' data after they were moved and turned by hand, before the resolving
  // step reads it.
  world.game->update_data();
  world.game->current_tick = c.tick;
  world.game->resolve_same_x_coordinate();
  EXPECT_EQ(p1.get_pos().x, c.p1_x);
  EXPECT_EQ(p2.get_pos().x, c.p2_x);
}

// At the centre the tick's parity picks the fighter, P1 on even ticks and P2 on odd ones, and it
// moves the way it faces. Elsewhere the move is one unit towards the centre, -500 to -499 or 300
// to 299, and goes to the fighter facing the near wall. If both face the wall P1 moves; if neither
// does, P2 moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameSameXTest,
    ::testing::Values(SameXCase{"CentreEvenTickP1Right", 0, 10, 1, -1, 1, 0},
                      SameXCase{"CentreOddTickP2Left", 0, 11, 1, -1, 0, -1},
                      SameXCase{"LeftHalfTheOneFacingTheWall", -500, 10, 1, -1, -500, -499},
                      SameXCase{"LeftHalfP1FacingTheWall", -500, 11, -1, -1, -499, -500},
                      SameXCase{"LeftHalfNobodyFacingTheWall", -500, 11, 1, 1, -500, -499},
                      SameXCase{"RightHalfTheOneFacingTheWall", 300, 10, -1, 1, 300, 299},
                      SameXCase{"RightHalfP1First", 300, 11, 1, 1, 299, 300}),
    [](const ::testing::TestParamInfo<SameXCase>& info) { return std::string(info.param.what); });

TEST(GameSameXOtherTest, DifferentXMovesNobody) {
  test::GameWorld world;
  world.start_ok();
  world.game->resolve_same_x_coordinate();
  EXPECT_EQ(world.p1().get_pos().x, -200);
  EXPECT_EQ(world.p2().get_pos().x, 200);
}

// ---- The tick ----

class GameTickTest : public ::testing::Test {
 protected:
  // The match is already running when a test body begins, so tests change the game's fields
  // directly instead of the record.
  void SetUp() override { world.start_ok(); }

  // Hands the object over to the match and returns a reference to it, which stays usable until the
  // match removes the object. With these arguments x and y are stage positions, not offsets from
  // P1.
  BaseObj& spawn(std::unique_ptr<BaseObj> object, std::int64_t x, std::int64_t y) {
    BaseObj* spawned = world.p1().spawn_object(std::move(object), x, y, true, {}, false);
    EXPECT_NE(spawned, nullptr);
    return *spawned;
  }

  test::GameWorld world;
};

TEST_F(GameTickTest, TheFirstTickIsTickZero) {
  world.tick();
  EXPECT_EQ(world.game->current_tick, 0);
  world.tick(2);
  EXPECT_EQ(world.game->current_tick, 2);
}

TEST_F(GameTickTest, TheMatchEndsAfterTheTickThatPassesItsLength) {
  // The length may be reached without ending the match: the sixth tick is number 5, still within
  // 5, and the seventh is number 6, the first one past it.
  world.game->time = 5;
  world.tick(6);
  EXPECT_EQ(world.game->current_tick, 5);
  EXPECT_FALSE(world.game->game_finished);
  world.tick();
  EXPECT_TRUE(world.game->game_finished);
}

TEST_F(GameTickTest, AKnockedOutFighterEndsTheMatch) {
  EXPECT_FALSE(world.game->should_game_end());
  world.p2().hp = 0;
  EXPECT_TRUE(world.game->should_game_end());
}

TEST_F(GameTickTest, SpawnedObjectsAreNamedAfterTheFighters) {
  BaseObj& first = spawn(test::make_object(test::basic_states(), ""), 0, 0);
  BaseObj& second = spawn(test::make_object(test::basic_states(), ""), 0, 0);
  // Names come from the spawn counter, which the fighters have already brought to 2.
  EXPECT_EQ(first.obj_name, "3");
  EXPECT_EQ(second.obj_name, "4");
  EXPECT_EQ(world.game->find_object("4"), &second);
  EXPECT_EQ(first.fighter_owner(), &world.p1());
  EXPECT_EQ(world.game->spawned_objects(), (std::vector<BaseObj*>{&first, &second}));
  // A spawned object is initialized by the next tick, not by the spawn itself.
  EXPECT_FALSE(first.initialized);
  world.tick();
  EXPECT_TRUE(first.initialized);
}

TEST_F(GameTickTest, ObjectsAreHeldBetweenTheWallsAfterTheirStep) {
  world.game->stage_width = 500;
  // 560 is 60 past the right wall and -501 just one past the left, so both a large and the
  // smallest overshoot are pulled back to 500.
  BaseObj& right = spawn(test::make_object(test::basic_states(), ""), 560, 0);
  BaseObj& left = spawn(test::make_object(test::basic_states(), ""), -501, 0);
  world.tick();
  EXPECT_EQ(right.chara.get_x(), 500);
  EXPECT_EQ(left.chara.get_x(), -500);
}

// Counts how often the match reports the ceiling to an object, which the position alone would not
// show.
class CeilingCounter : public BaseObj {
  STILLFRAME_NODE(CeilingCounter)
  CeilingCounter() = default;
  explicit CeilingCounter(std::string name) : BaseObj(std::move(name)) {}
  int ceiling_hits = 0;
  void on_hit_ceiling() override { ++ceiling_hits; }
};

TEST_F(GameTickTest, AnObjectAtTheCeilingIsHeldThereAndTold) {
  auto counter_at = [&](std::int64_t y) -> CeilingCounter& {
    auto& counter = static_cast<CeilingCounter&>(
        spawn(test::make_object<CeilingCounter>(test::basic_states(), ""), 0, 0));
    // Initialized by hand, because otherwise the first tick would do it after the set-up below.
    counter.init();
    // Airborne, or the body would settle back on the floor.
    counter.set_snap_to_ground(false);
    counter.set_grounded(false);
    counter.set_pos(0, y);
    counter.update_data();
    return counter;
  };
  // The ceiling is at y -400, and up is negative: -399 is still one unit below it, and -450 is
  // beyond it and gets pulled back to -400.
  CeilingCounter& at = counter_at(-400);
  CeilingCounter& below = counter_at(-399);
  CeilingCounter& above = counter_at(-450);
  world.tick();
  EXPECT_EQ(at.ceiling_hits, 1);
  EXPECT_EQ(below.ceiling_hits, 0);
  EXPECT_EQ(above.ceiling_hits, 1);
  EXPECT_EQ(above.chara.get_y(), -400);
  world.tick();
  // An object that stays at the ceiling is told again on the next tick, not just on arrival.
  EXPECT_EQ(at.ceiling_hits, 2);
}

TEST_F(GameTickTest, ADisabledProjectileLeavesTheMapOnItsThreeHundredthTick) {
  BaseObj& projectile = spawn(test::make_object<BaseProjectile>(test::basic_states(), ""), 0, 0);
  BaseObj& active = spawn(test::make_object<BaseProjectile>(test::basic_states(), ""), 0, 0);
  world.tick();
  projectile.disable();
  // Playing sounds keep the object alive past its removal from the map, which lets the two steps
  // be seen apart.
  static_cast<BaseProjectile&>(projectile).sounds_playing = true;
  world.tick(Game::DISABLED_HUSK_LINGER_TICKS - 1);
  EXPECT_EQ(world.game->find_object("3"), &projectile);
  // A disabled object drops out of the active list at once but can still be found by name during
  // the linger time.
  EXPECT_EQ(world.game->active_objects(), std::vector<BaseObj*>{&active});
  world.tick();
  EXPECT_EQ(world.game->find_object("3"), nullptr);
  EXPECT_EQ(world.game->spawned_objects(), std::vector<BaseObj*>{&active});
  // Out of the simulation, it stays until its sounds end.
  EXPECT_EQ(world.game->detached_husk_count(), 1u);
  EXPECT_EQ(projectile.get_parent(), world.game);
  // A clone takes over what is still simulated: the active projectile is copied, while the husk
  // waiting for its sounds is not.
  const Game& copy = world.add_clone();
  EXPECT_EQ(copy.get_node("3"), nullptr);
  EXPECT_NE(copy.get_node("4"), nullptr);

  static_cast<BaseProjectile&>(projectile).sounds_playing = false;
  // This tick frees the husk, so the projectile reference must not be used from here on.
  world.tick();
  EXPECT_EQ(world.game->detached_husk_count(), 0u);
  EXPECT_EQ(world.game->get_node("3"), nullptr);
}

TEST_F(GameTickTest, AGhostThatMayNotPredictChangesNothing) {
  world.game->is_ghost = true;
  world.game->prediction_enabled = false;
  world.tick(3);
  // The tick returns before the counter moves, so it is still at its value from the start.
  EXPECT_EQ(world.game->current_tick, -1);
}

TEST_F(GameTickTest, AForfeitPausesTheMatchForTheQuitterFocus) {
  world.tick(2);
  world.game->forfeit(2);
  // The second forfeit comes too late: the first quitter remains the forfeiting player.
  world.game->forfeit(1);
  EXPECT_EQ(world.game->forfeit_player(), &world.p2());
  EXPECT_TRUE(world.p2().will_forfeit);
  EXPECT_FALSE(world.p1().will_forfeit);
  world.tick(Game::QUITTER_FOCUS_TICKS);
  // Two ticks brought the counter to 1, and the whole focus time passes without moving it. The
  // tick after that ends the focus and simulates number 2.
  EXPECT_EQ(world.game->current_tick, 1);
  EXPECT_TRUE(world.game->quitter_focus);
  world.tick();
  EXPECT_EQ(world.game->current_tick, 2);
  EXPECT_FALSE(world.game->quitter_focus);
}

// ---- Hooks ----

class CountingHooks : public GameHooks {
  STILLFRAME_NODE(CountingHooks)
  int pre_ticks = 0;
  int post_ticks = 0;
  // Notes which match the hooks belonged to at each call, so the test can tell the ghost's copy
  // from the original.
  std::vector<Game*> seen;
  std::vector<std::string> spawned;
  void pre_tick() override { ++pre_ticks; }
  void post_tick() override {
    ++post_ticks;
    seen.push_back(game);
  }
  void object_spawned(BaseObj& object) override { spawned.push_back(object.obj_name); }
};

TEST_F(GameTickTest, HooksAreCalledOncePerTickInTheMatchAndItsGhost) {
  world.game->set_hooks(std::make_unique<CountingHooks>());
  auto& hooks = static_cast<CountingHooks&>(world.game->hooks());
  spawn(test::make_object(test::basic_states(), ""), 0, 0);
  world.tick(3);
  EXPECT_EQ(hooks.pre_ticks, 3);
  EXPECT_EQ(hooks.post_ticks, 3);
  EXPECT_EQ(hooks.seen, (std::vector<Game*>(3, world.game)));
  // The hooks were set after the start, so the fighters are not in the list and the object "3" is
  // its first entry.
  EXPECT_EQ(hooks.spawned, std::vector<std::string>{"3"});

  Game& ghost = world.add_clone(true);
  auto& ghost_hooks = static_cast<CountingHooks&>(ghost.hooks());
  ghost.tick();
  // The clone's hooks start from the copied count of 3, and one ghost tick makes it 4. The
  // original stays at 3, which shows that the two share no hooks object.
  EXPECT_EQ(ghost_hooks.post_ticks, 4);
  EXPECT_EQ(ghost_hooks.seen.back(), &ghost);
  EXPECT_EQ(hooks.post_ticks, 3);
}

// ---- Snapshot copy ----

using StateHashes = std::vector<std::pair<std::string, std::uint32_t>>;

// Pairs each value with a name, so a failed comparison shows which object or counter drifted
// apart. An entry whose object is gone counts as 0, so both matches must have lost it to compare
// equal.
StateHashes hashes(const Game& game) {
  StateHashes out;
  for (const auto& [name, ref] : game.objs_map()) {
    const auto* object = ref.get_as<BaseObj>();
    out.emplace_back(name, object ? object->state_hash() : 0u);
  }
  out.emplace_back("tick", static_cast<std::uint32_t>(game.current_tick));
  out.emplace_back("spawned", static_cast<std::uint32_t>(game.spawn_counter));
  out.emplace_back("p1 hp", static_cast<std::uint32_t>(game.p1()->hp));
  out.emplace_back("p2 hp", static_cast<std::uint32_t>(game.p2()->hp));
  return out;
}

// The same choice for a side in both matches whenever that side stands waiting (the turn loop that
// would open turns is not needed here).
void choose(Game& game, std::int64_t side, std::int64_t turn) {
  static const std::array<const char*, 3> moves{"Walk", "Jab", "Wait"};
  Fighter& fighter = *game.get_player(side);
  if (fighter.current_state()->get_name() == "Wait") {
    // Derived from turn and side alone, so both matches get the same choice. On turn 0 side 1
    // takes index 1, Jab, and side 2 index 2, Wait.
    fighter.on_action_selected(moves[static_cast<std::size_t>(turn + side) % 3]);
  }
}

TEST_F(GameTickTest, ACopyOfARunningMatchStaysIdenticalTickByTick) {
  world.p1().spawn_object(test::make_object(test::basic_states(), ""), 30, -20);
  // Runs some ticks first, so the copy is taken from a match in progress and not from its starting
  // state.
  for (std::int64_t t = 0; t < 12; ++t) {
    choose(*world.game, 1, t);
    choose(*world.game, 2, t);
    world.tick();
  }
  Game& copy = world.add_clone();
  ASSERT_EQ(hashes(copy), hashes(*world.game));
  for (std::int64_t t = 12; t < 90; ++t) {
    // Both matches choose before either one ticks, and the tree's frame is ended once after both
    // have ticked.
    for (Game* game : {world.game, &copy}) {
      choose(*game, 1, t);
      choose(*game, 2, t);
    }
    world.game->tick();
    copy.tick();
    world.tree.end_frame();
    ASSERT_EQ(hashes(copy), hashes(*world.game)) << "tick " << t;
  }
  // Guards against an empty success: if nobody had moved, equal hashes would prove little. The
  // next check makes sure the copy's fighters refer to each other and not to the original's.
  EXPECT_NE(copy.p1()->get_pos(), (engine::Vector2i{-200, 0}));
  EXPECT_EQ(copy.p1()->opponent(), copy.p2());
}

TEST_F(GameTickTest, ACopyKeepsTheEndOfMatchWait) {
  world.game->end_wait_tick = 40;
  world.game->end_wait_frames = 7;
  // This clone is owned by the test and not added to the world.
  const std::unique_ptr<Game> copy = world.game->clone_game();
  EXPECT_EQ(copy->end_wait_tick, 40);
  EXPECT_EQ(copy->end_wait_frames, 7);
}

}  // namespace
}  // namespace sim
