// The state hash of every tick is the same in the live match, in its playback and in its resimulation:
// replays and online play compare it. Matches of base fighters with two plain attacks added, played
// by a small seeded chooser, so that hits, hitlag and turns right after hits come up often.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sim/fighter/OfferedMoves.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/match/HashedMatchFixture.h"

namespace sim::test {
namespace {

// The base fighter with a quick jab and a slower kick that launches.
constexpr const char* BRAWLER = R"({"inherits": "res://characters/BaseChar", "name": "Brawler", "children": [
  {"name": "StateMachine", "children": [
    {"type": "CharacterState", "name": "Jab", "props": {"title": "Jab", "type": "Attack", "anim_length": 12,
      "iasa_at": 9, "interrupt_from_string": "Grounded",
      "interrupt_into_string": "Grounded\nGroundedMovement\nGroundedDefense\nGroundedGrab\nWait"},
     "children": [{"type": "Hitbox", "name": "Fist", "props": {"x": 24, "y": -20, "width": 30, "height": 14,
       "start_tick": 3, "active_ticks": 3, "damage": 60, "hitstun_ticks": 14, "knockback": "4",
       "dir_x": "1", "dir_y": "0"}}]},
    {"type": "CharacterState", "name": "Kick", "props": {"title": "Kick", "type": "Attack", "anim_length": 20,
      "interrupt_from_string": "Grounded",
      "interrupt_into_string": "Grounded\nGroundedMovement\nGroundedDefense\nGroundedGrab\nWait"},
     "children": [{"type": "Hitbox", "name": "Foot", "props": {"x": 34, "y": -16, "width": 40, "height": 18,
       "start_tick": 6, "active_ticks": 4, "damage": 110, "hitstun_ticks": 22, "knockback": "9",
       "dir_x": "1", "dir_y": "-1"}}]}]}]})";

class StateHashPlaybackTest : public HashedMatchFixture {
 protected:
  StateHashPlaybackTest() : HashedMatchFixture(BRAWLER) {}

  // A frame at a time until the match ends; a live match gets a seeded choice of offered move and
  // steering for each side at each turn.
  void play(FrameDriver& driver, std::mt19937* chooser) {
    for (int frame = 0; frame < 20000 && !game->game_finished; ++frame) {
      driver.physics_frame(*game);
      tree.end_frame();
      if (!chooser || !(game->p1_turn && game->p2_turn)) continue;
      for (Fighter* fighter : {game->p1(), game->p2()}) {
        if (fighter->state_interruptable) choose(*fighter, *chooser);
      }
    }
    ASSERT_TRUE(game->game_finished) << "stopped at tick " << game->current_tick;
  }

  static void choose(Fighter& fighter, std::mt19937& chooser) {
    std::vector<std::string> moves = offered_moves(fighter);
    moves.push_back("Continue");
    const std::string move = moves[chooser() % moves.size()];
    const auto steer = [&] { return static_cast<std::int64_t>(chooser() % 201) - 100; };
    const engine::Dictionary extra{{"DI", engine::Dictionary{{"x", steer()}, {"y", steer()}}}};
    if (!fighter.on_action_selected(move, {}, extra)) fighter.on_action_selected("Continue");
  }
};

std::string first_difference(const HashTrace& expected, const HashTrace& actual) {
  for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (expected[i] != actual[i]) {
      return "entry " + std::to_string(i) + ": tick " + std::to_string(expected[i].first) + " hash " +
             std::to_string(expected[i].second) + " against tick " + std::to_string(actual[i].first) +
             " hash " + std::to_string(actual[i].second);
    }
  }
  if (expected.size() != actual.size()) {
    return std::to_string(expected.size()) + " ticks against " + std::to_string(actual.size());
  }
  return {};
}

TEST_F(StateHashPlaybackTest, EveryTickHashesAlikeLiveInPlaybackAndInAResimulation) {
  int matches_with_hits = 0;
  for (std::int64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const engine::Dictionary record = match_record(seed);

    HashTrace live;
    new_match(record, &live);
    std::mt19937 chooser(static_cast<std::uint32_t>(seed));
    FrameDriver live_driver;
    play(live_driver, &chooser);
    if (game->p1()->hp < game->p1()->MAX_HEALTH || game->p2()->hp < game->p2()->MAX_HEALTH)
      ++matches_with_hits;
    game->push_replay_frames();
    const engine::Dictionary frames = replays.frames().duplicate(true);

    engine::Dictionary replay_record = record.duplicate(true);
    replay_record.set("replay", true);

    HashTrace playback;
    ASSERT_TRUE(replays.replace_frames(frames));
    replays.playback = false;
    new_match(replay_record, &playback);
    ASSERT_TRUE(replays.playback);
    FrameDriver playback_driver;
    play(playback_driver, nullptr);
    EXPECT_EQ(first_difference(live, playback), "") << "playback";

    HashTrace resimulation;
    ASSERT_TRUE(replays.replace_frames(frames));
    replays.playback = true;
    replays.resimulating = true;
    replays.resim_tick = game->time + 10;
    new_match(replay_record, &resimulation);
    FrameDriver resim_driver;
    play(resim_driver, nullptr);
    replays.resimulating = false;
    replays.playback = false;
    replays.resim_tick.reset();
    EXPECT_EQ(first_difference(live, resimulation), "") << "resimulation";
  }
  // The chooser must have brought the fighters into contact, or the comparison shows nothing.
  EXPECT_GE(matches_with_hits, 6);
}

}  // namespace
}  // namespace sim::test
