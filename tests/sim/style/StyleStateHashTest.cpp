// Styles are looks only: one seeded match played with styles on both sides and without any hashes alike
// at every tick, hits and their sparks included.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sim/fighter/OfferedMoves.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/match/HashedMatchFixture.h"
#include "sim/style/StyleTestSupport.h"

namespace sim::test {
namespace {

// The base fighter with a jab that connects often.
constexpr const char* BRAWLER = R"({"inherits": "res://characters/BaseChar", "name": "Brawler", "children": [
  {"name": "StateMachine", "children": [
    {"type": "CharacterState", "name": "Jab", "props": {"title": "Jab", "type": "Attack", "anim_length": 12,
      "iasa_at": 9, "interrupt_from_string": "Grounded",
      "interrupt_into_string": "Grounded\nGroundedMovement\nGroundedDefense\nGroundedGrab\nWait"},
     "children": [{"type": "Hitbox", "name": "Fist", "props": {"x": 24, "y": -20, "width": 30, "height": 14,
       "start_tick": 3, "active_ticks": 3, "damage": 60, "hitstun_ticks": 14, "knockback": "4",
       "dir_x": "1", "dir_y": "0"}}]}]}]})";

class StyleStateHashTest : public HashedMatchFixture {
 protected:
  StyleStateHashTest() : HashedMatchFixture(BRAWLER) {}

  // Plays a match with a seeded chooser; gives every tick's hash and whether a hit landed.
  std::pair<HashTrace, bool> play(const engine::Dictionary& record, std::uint32_t seed) {
    HashTrace trace;
    new_match(record, &trace);
    std::mt19937 chooser(seed);
    FrameDriver driver;
    for (int frame = 0; frame < 20000 && !game->game_finished; ++frame) {
      driver.physics_frame(*game);
      tree.end_frame();
      if (!(game->p1_turn && game->p2_turn)) continue;
      for (Fighter* fighter : {game->p1(), game->p2()}) {
        if (!fighter->state_interruptable) continue;
        std::vector<std::string> moves = offered_moves(*fighter);
        moves.push_back("Continue");
        if (!fighter->on_action_selected(moves[chooser() % moves.size()], {}, {}))
          fighter->on_action_selected("Continue");
      }
    }
    EXPECT_TRUE(game->game_finished);
    const bool hit = game->p1()->hp < game->p1()->MAX_HEALTH || game->p2()->hp < game->p2()->MAX_HEALTH;
    return {trace, hit};
  }
};

TEST_F(StyleStateHashTest, AMatchHashesAlikeWithAndWithoutStyles) {
  const engine::Dictionary plain = match_record(11);
  engine::Dictionary styled = plain.duplicate(true);
  engine::Dictionary preset = full_style("Preset");
  preset.set("hitspark", "fire");
  styled.set("selected_styles", engine::Dictionary{{1, full_style()}, {2, preset}});

  int with_hits = 0;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    const auto [without, hit] = play(plain, seed);
    const auto [with, styled_hit] = play(styled, seed);
    ASSERT_TRUE(game->p1()->is_style_active.truthy());
    EXPECT_GT(without.size(), 100u);
    EXPECT_EQ(with, without) << "seed " << seed;
    EXPECT_EQ(styled_hit, hit);
    with_hits += hit ? 1 : 0;
  }
  // The fighters must have met, or the sparks never came up.
  EXPECT_GE(with_hits, 1);
}

}  // namespace
}  // namespace sim::test
