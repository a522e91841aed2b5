// The gas bomb, its bubbles and the poison through the real fighter, its scenes and real records.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "characters/mutant/AcidBubble.h"
#include "characters/mutant/GasBomb.h"
#include "characters/mutant/GasBombState.h"
#include "characters/mutant/MutantMatch.h"
#include "characters/mutant/Poison.h"

namespace characters::test {
namespace {

using engine::Dictionary;

constexpr const char* BOMB = "res://characters/mutant/projectiles/GasBomb";
constexpr const char* POISON = "res://characters/mutant/projectiles/Poison";

// The live bubbles made by the object named creator.
std::vector<mutant::AcidBubble*> bubbles_of(MutantMatch& match, const std::string& creator) {
  // Disabled bubbles can still be listed among the spawned objects, so they are filtered out here.
  // The pointers refer to the match's own objects and are meant to be read before it ticks again.
  std::vector<mutant::AcidBubble*> found;
  for (sim::BaseObj* obj : match.game().spawned_objects())
    if (auto* b = dynamic_cast<mutant::AcidBubble*>(obj); b && !b->disabled && b->creator_name == creator)
      found.push_back(b);
  return found;
}

// A bomb of the mutant, still, `above` units over the opponent.
mutant::GasBomb& bomb_over_opponent(MutantMatch& match, std::int64_t above) {
  // Stands in for the throwing move: it places the bomb directly, so a test can choose the height
  // and begin without the move's startup or launch speed.
  mutant::Mutant& m = match.mutant();
  const engine::Vector2i at = match.opponent().get_pos();
  auto* bomb = dynamic_cast<mutant::GasBomb*>(m.spawn_object(BOMB, at.x, at.y - above, false, {}, false));
  EXPECT_NE(bomb, nullptr);
  // Off the ground, as the move sends it.
  bomb->set_grounded(false);
  // Sets the position outright, so the height over the opponent is exact however the spawn placed
  // the bomb.
  bomb->set_pos(at.x, at.y - above);
  // The mutant finds its bomb by this name. The bomb was not thrown by the move, so the link has
  // to be made by hand for the bloom to reach it.
  m.gas_bomb_projectile = bomb->obj_name;
  return *bomb;
}

TEST(MutantGasBomb, BurstsIntoSevenSpreadBubblesAtTick180WhenItNeverGetsAway) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::GasBomb& bomb = bomb_over_opponent(match, 60);
  const std::string name = bomb.obj_name;
  for (int i = 0; i < 400 && !bomb.disabled; ++i) {
    // flight() can be null before the bomb's state is running, hence the guard. Homing must stay
    // off on every tick, as this test covers the bomb that never gets away.
    EXPECT_FALSE(bomb.flight() && bomb.flight()->homing);
    match.ticks(1);
  }
  ASSERT_TRUE(bomb.disabled);
  ASSERT_NE(bomb.flight(), nullptr);
  // The flight state keeps its count after the bomb is disabled, so the exact burst tick can be
  // read afterwards.
  EXPECT_EQ(bomb.flight()->current_tick, mutant::GasBombDefault::BURST_TICK);
  const std::vector<mutant::AcidBubble*> bubbles = bubbles_of(match, name);
  ASSERT_EQ(bubbles.size(), 7u);
  // Drawn in sequence after one reseed: no two bubbles leave alike.
  std::set<std::pair<std::int64_t, std::int64_t>> velocities;
  // The set drops equal pairs, so seven entries for seven bubbles means that no two share a
  // velocity. Raw fixed-point values are compared, so even the smallest difference counts.
  for (const mutant::AcidBubble* b : bubbles) {
    EXPECT_TRUE(b->no_juke_pips);
    velocities.insert({b->get_vel().x.raw(), b->get_vel().y.raw()});
  }
  EXPECT_EQ(velocities.size(), 7u);
}

TEST(MutantGasBomb, TheThirdSurfaceContactEndsItWithoutBubbles) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::GasBomb& bomb = bomb_over_opponent(match, 60);
  const std::string name = bomb.obj_name;
  // Lets the bomb set itself up first, because the loop below reads flight() without a null check.
  match.ticks(2);
  for (std::int64_t contact = 1; contact <= 3; ++contact) {
    // Each round stages a landing: the bomb is put on the floor at y 0, marked grounded and sent
    // down at 4, then one tick handles the contact. The bounces left go 1, then 0, and the third
    // contact disables the bomb.
    bomb.set_pos(bomb.get_pos().x, std::int64_t{0});
    bomb.set_grounded(true);
    bomb.set_vel(sim::Fixed::zero(), sim::Fixed::from_int(4));
    match.ticks(1);
    if (contact < 3) {
      ASSERT_FALSE(bomb.disabled) << "contact " << contact;
      EXPECT_EQ(bomb.flight()->bounces, 2 - contact);
      EXPECT_LT(bomb.get_vel().y, sim::Fixed::zero()) << "bounced up at contact " << contact;
    }
  }
  EXPECT_TRUE(bomb.disabled);
  EXPECT_TRUE(bubbles_of(match, name).empty());
}

TEST(MutantGasBomb, ABloomReleasesFiveInACombo_AndWaitsForRoomInNeutral) {
  struct Case {
    const char* what;
    bool comboing;
    std::int64_t above;  // the bomb's height over the opponent
    std::size_t bubbles;
  };
  // At 10 units the bomb is too close to release in neutral, but a combo lifts that limit; at 60
  // units neutral releases too. A bloom gives five bubbles, against seven for the burst at the end
  // of the flight.
  const Case cases[] = {
      {"in a combo, beside the opponent", true, 10, 5},
      {"in neutral, beside the opponent: held", false, 10, 0},
      {"in neutral, clear of the opponent", false, 60, 5},
  };
  for (const Case& c : cases) {
    MutantMatch match;
    ASSERT_TRUE(match.until_turns());
    mutant::Mutant& m = match.mutant();
    mutant::GasBomb& bomb = bomb_over_opponent(match, c.above);
    const std::string name = bomb.obj_name;
    EXPECT_FALSE(m.extra_option_shown("bloom")) << c.what;
    match.ticks(10);
    ASSERT_TRUE(match.until_turns());
    ASSERT_TRUE(m.extra_option_shown("bloom")) << c.what;
    // Set right before the submit, so the ticks spent reaching this turn can't change the count.
    if (c.comboing) m.combo_count = 1;
    ASSERT_TRUE(match.submit("Wait", {}, Dictionary{{"bloom", true}})) << c.what;
    match.ticks(2);
    EXPECT_TRUE(m.bloomed_last_turn) << c.what;
    // Releasing the bubbles uses up the bomb, so it is disabled exactly when bubbles are expected.
    // A held bloom still counts as this turn's bloom, and its option is hidden while it waits.
    EXPECT_EQ(bomb.disabled, c.bubbles > 0) << c.what;
    EXPECT_EQ(bubbles_of(match, name).size(), c.bubbles) << c.what;
    if (!bomb.disabled) {
      EXPECT_FALSE(m.extra_option_shown("bloom")) << "queued: " << c.what;
    }
  }
}

TEST(MutantGasBomb, TheMoveWaitsForTheBombAndSkipsTheTurnAfterABloom) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  const auto* move = dynamic_cast<const mutant::GasBombState*>(m.get_state("GasBomb"));
  ASSERT_NE(move, nullptr);
  EXPECT_TRUE(move->is_usable());
  const Dictionary aim{{"x", std::int64_t{70}}, {"y", std::int64_t{-70}}};
  ASSERT_TRUE(match.submit("GasBomb", aim));
  match.ticks(12);
  ASSERT_TRUE(m.gas_bomb_live());
  EXPECT_FALSE(move->is_usable());
  // Off forward and up, as aimed.
  sim::BaseObj* bomb = m.obj_from_name(m.gas_bomb_projectile);
  ASSERT_NE(bomb, nullptr);
  EXPECT_GT(bomb->get_vel().x, sim::Fixed::zero());
  EXPECT_LT(bomb->get_vel().y, sim::Fixed::zero());
  // With the bomb gone, the bloom flag is the only thing left that can block the move, so the next
  // checks test that flag alone.
  bomb->disable();
  m.bloomed_last_turn = true;
  EXPECT_FALSE(move->is_usable());
  m.bloomed_last_turn = false;
  EXPECT_TRUE(move->is_usable());
}

TEST(MutantPoison, FirstBubbleAfter36TicksThenEvery16) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  mutant::Mutant& m = match.mutant();
  auto* poison = dynamic_cast<mutant::Poison*>(m.spawn_object(POISON, 0, 0));
  ASSERT_NE(poison, nullptr);
  const std::string name = poison->obj_name;
  std::vector<std::int64_t> released_at;
  std::size_t seen = 0;
  for (std::int64_t tick = 1; tick <= 80; ++tick) {
    match.ticks(1);
    std::size_t now = 0;
    for (sim::BaseObj* obj : match.game().spawned_objects())
      if (dynamic_cast<mutant::AcidBubble*>(obj) && obj->creator_name == name) ++now;
    // A rise in the count marks a release on this tick. The count is stored every time, even when
    // it falls, so a bubble that leaves the match doesn't hide the next release.
    if (now > seen) released_at.push_back(tick);
    seen = now;
  }
  // 36, then 36 + 16 = 52, then 52 + 16 = 68; the next would come at 84, past the 80 ticks
  // watched.
  EXPECT_EQ(released_at, (std::vector<std::int64_t>{36, 52, 68}));
  // The opponent's combo ends it.
  match.opponent().combo_count = 1;
  match.ticks(1);
  EXPECT_TRUE(poison->disabled);
}

}  // namespace
}  // namespace characters::test
