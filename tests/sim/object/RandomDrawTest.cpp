// The logic and static draws: each reseeds its generator from the match's state first, so peers that
// agree on the state draw the same numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/BetterRng.h"
#include "engine/Log.h"
#include "engine/ValueHash.h"
#include "sim/SimTestSupport.h"

namespace sim {
namespace {

using test::SimWorld;
using test::TestFighter;

// The sum is done unsigned, where overflow wraps modulo 2 to the 64th. Signed overflow would be
// undefined, and hash sums can reach it.
std::int64_t wrap_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

struct Duel {
  explicit Duel(std::int64_t seed) : world(seed), p1(world.add_fighter(1)), p2(world.add_fighter(2)) {
    world.tick(3);
  }
  // The world has to be declared before the two references, since they are initialised from it in
  // declaration order.
  SimWorld world;
  TestFighter& p1;
  TestFighter& p2;
};

// Goes through five logic draws and three static ones. The order is part of the result, because
// every draw changes the generator state the next one reseeds from.
std::vector<std::int64_t> draws(BaseObj& obj) {
  std::vector<std::int64_t> out;
  out.push_back(obj.randi_());
  out.push_back(obj.randi_range(-5, 5));
  out.push_back(obj.randi_percent(50) ? 1 : 0);
  out.push_back(obj.randi_choice(engine::Array{10, 20, 30}).as_int());
  // Stores the first character of the chosen string as a number, so that all results fit in one
  // list of integers.
  out.push_back(obj.randi_weighted_choice(engine::Array{"a", "b"}, engine::Array{1, 3}).as_string()[0]);
  out.push_back(obj.randi_static());
  out.push_back(obj.randi_range_static(0, 1000));
  out.push_back(obj.randi_choice_static(engine::Array{1, 2, 3, 4}).as_int());
  return out;
}

TEST(RandomDrawTest, IdenticalMatchesDrawIdentically) {
  Duel a(99);
  Duel b(99);
  EXPECT_EQ(draws(a.p1), draws(b.p1));
  EXPECT_EQ(draws(a.p2), draws(b.p2));
  Duel c(100);
  EXPECT_NE(draws(a.p1), draws(c.p1));
}

TEST(RandomDrawTest, ALogicDrawReseedsFromBothFightersStateHashes) {
  Duel duel(5);
  const std::int64_t before = duel.p1.logic_rng.state();
  const auto input =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(engine::value_hash_int(duel.p1.get_state_hash())) +
                                engine::value_hash_int(duel.p2.get_state_hash()));
  // The new seed is the hash of the generator's old state plus the two fighters' hashed state
  // hashes. Both hashes are read before the draw, and the generators must also end in the same
  // state, not just give the same first number.
  engine::BetterRng expected(engine::value_hash_int(wrap_add(before, input)));
  EXPECT_EQ(duel.p1.randi_(), expected.randi());
  EXPECT_EQ(duel.p1.logic_rng.state(), expected.state());
}

TEST(RandomDrawTest, AStaticDrawReseedsFromTheGameTick) {
  Duel duel(5);
  const std::int64_t before = duel.p1.logic_rng_static.state();
  // The same scheme as a logic draw, but with the game tick in place of the fighters' hashes.
  engine::BetterRng expected(
      engine::value_hash_int(wrap_add(before, engine::value_hash_int(duel.p1.game_tick))));
  EXPECT_EQ(duel.p1.randi_range_static(1, 6), expected.randi_range(1, 6));
}

TEST(RandomDrawTest, OnlyLogicDrawsSeeTheOpponentsState) {
  Duel a(5);
  Duel b(5);
  // The salt changes the opponent's state hash. It reaches a's and b's logic draws through the
  // reseed, while the static draws stay equal because they read the game tick.
  b.p2.hash_salt = 1;  // the opponent's state differs, nothing else does
  EXPECT_NE(a.p1.randi_(), b.p1.randi_());
  EXPECT_EQ(a.p1.randi_static(), b.p1.randi_static());
  // This must come after the equal static draw above: from here on the two sides reseed from
  // different ticks.
  b.p1.game_tick += 1;
  EXPECT_NE(a.p1.randi_static(), b.p1.randi_static());
}

TEST(RandomDrawTest, ProjectilesDrawThroughTheirFighters) {
  Duel a(8);
  Duel b(8);
  auto* shot_a = a.p1.spawn_object(test::make_object<test::TestProjectile>(test::basic_states(), ""), 0, 0);
  auto* shot_b = b.p1.spawn_object(test::make_object<test::TestProjectile>(test::basic_states(), ""), 0, 0);
  engine::LogCapture log;
  EXPECT_EQ(shot_a->randi_(), shot_b->randi_());
  // An object that finds no fighter logs a message when it draws. The empty log shows that these
  // projectiles reached theirs.
  EXPECT_TRUE(log.lines().empty());
}

TEST(RandomDrawTest, PercentZeroNeverAndHundredAlways) {
  Duel duel(11);
  // A single draw could pass by luck at either end, so both limits are tried over many different
  // generator states.
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(duel.p1.randi_percent(0));
    EXPECT_TRUE(duel.p1.randi_percent(100));
    EXPECT_FALSE(duel.p1.randi_percent_static(0));
    EXPECT_TRUE(duel.p1.randi_percent_static(100));
  }
}

TEST(RandomDrawTest, WeightsOfTheWrongLengthAreRefusedWithoutADraw) {
  Duel duel(3);
  const std::int64_t state = duel.p1.logic_rng.state();
  engine::LogCapture log;
  EXPECT_TRUE(duel.p1.randi_weighted_choice(engine::Array{1, 2, 3}, engine::Array{1, 2}).is_nil());
  EXPECT_TRUE(duel.p1.randi_weighted_choice_static(engine::Array{1, 2, 3}, engine::Array{1}).is_nil());
  // The lengths are checked before the reseed. A refused call that still moved the generator would
  // put this peer out of step with one that never made it.
  EXPECT_EQ(duel.p1.logic_rng.state(), state);
  EXPECT_TRUE(log.contains("weights"));
}

TEST(RandomDrawTest, AnObjectWithoutFightersStillDrawsTheSameEverywhere) {
  SimWorld a(4);
  SimWorld b(4);
  BaseObj& rock_a = a.add_object(test::make_object(test::basic_states(), ""));
  BaseObj& rock_b = b.add_object(test::make_object(test::basic_states(), ""));
  engine::LogCapture log;
  // With no fighter to hash, the draw logs the problem and still returns a number. Two worlds with
  // the same seed must agree on it.
  EXPECT_EQ(rock_a.randi_range(0, 1 << 20), rock_b.randi_range(0, 1 << 20));
  EXPECT_TRUE(log.contains("need a fighter"));
}

TEST(RandomDrawTest, GhostsOfOnlineMatchesHideDrawnResults) {
  struct Case {
    bool ghost;
    bool singleplayer;
    bool spectating;
    bool hide;
  };
  // Results are hidden on a ghost unless the match is single-player and not being watched.
  // Spectating brings the hiding back even in single-player, and an object that is not a ghost
  // shows its results.
  for (const Case& c : {Case{false, false, false, false}, Case{true, false, false, true},
                        Case{true, true, false, false}, Case{true, true, true, true}}) {
    SimWorld world;
    world.match->singleplayer = c.singleplayer;
    world.match->spectating = c.spectating;
    BaseObj& p1 = world.add_fighter(1);
    p1.is_ghost = c.ghost;
    EXPECT_EQ(p1.should_hide_rng(), c.hide) << c.ghost << c.singleplayer << c.spectating;
  }
}

}  // namespace
}  // namespace sim
