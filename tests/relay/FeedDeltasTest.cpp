// Keeping a spectator's frames current: the players' side pushes only what is new, the spectator
// merges it, and a spectator fed this way from the start holds the same frames as the players.

#include <gtest/gtest.h>

#include "engine/Json.h"
#include "net/relay/SpectatorFeed.h"

namespace engine {
// Googletest finds PrintTo through the namespace of its argument, so it must stand in engine and
// not in the test's own namespace. A failed comparison then shows both dictionaries as JSON.
inline void PrintTo(const Dictionary& d, std::ostream* os) { *os << to_json_text(Variant(d)); }
}  // namespace engine

namespace {

using engine::Dictionary;

Dictionary record(const char* action) { return Dictionary{{"action", action}}; }

TEST(SpectatorFeed, PushesOnlyWhatIsNewAndTheEndOnce) {
  // Side 2 has no ticks and the match is not finished, so neither belongs in the first update; an
  // empty side or a false flag is not news.
  Dictionary frames{{1, Dictionary{{0, record("Punch")}}}, {2, Dictionary{}}, {"finished", false}};
  net::SpectatorFeed feed;
  EXPECT_EQ(feed.take_update(frames), (Dictionary{{1, Dictionary{{0, record("Punch")}}}}));
  EXPECT_TRUE(feed.take_update(frames).empty());

  // Changes the stored side in place. The next update must hold just tick 4 of side 2 and the
  // emote, not the "Punch" that was already pushed.
  frames[2].as_dictionary().set(4, record("Block"));
  frames.set("emotes", Dictionary{{1, Dictionary{{3, "gg"}}}});
  EXPECT_EQ(feed.take_update(frames), (Dictionary{{2, Dictionary{{4, record("Block")}}},
                                                  {"emotes", Dictionary{{1, Dictionary{{3, "gg"}}}}}}));

  frames.set("finished", true);
  EXPECT_EQ(feed.take_update(frames), (Dictionary{{"finished", true}}));
  EXPECT_TRUE(feed.take_update(frames).empty());

  // After a reset the feed treats everything as unsent, as a spectator who starts with nothing
  // needs.
  feed.reset();
  EXPECT_EQ(feed.take_update(frames).size(), 4u);  // both sides, the end and the emotes again
}

TEST(SpectatorFeed, FramesCutBackBelowTheMarkAreSentWhole) {
  Dictionary side1{{0, record("A")}, {10, record("B")}};
  Dictionary frames{{1, side1}};
  net::SpectatorFeed feed;
  feed.take_update(frames);
  // A resynchronisation drops tick 10 and replays a different turn at 5.
  frames.set(1, Dictionary{{0, record("A")}, {5, record("C")}});
  EXPECT_EQ(feed.take_update(frames), (Dictionary{{1, Dictionary{{0, record("A")}, {5, record("C")}}}}));
}

TEST(SpectatorFeed, MergingAddsAndReplacesButNeverRemovesOrUnfinishes) {
  Dictionary frames{{1, Dictionary{{0, record("A")}}}, {"finished", true}};
  // The update adds side 2, but its false flag must not reopen a match that has ended.
  net::merge_spectator_update(frames, Dictionary{{2, Dictionary{{3, record("B")}}}, {"finished", false}});
  EXPECT_EQ(
      frames,
      (Dictionary{{1, Dictionary{{0, record("A")}}}, {"finished", true}, {2, Dictionary{{3, record("B")}}}}));
  // The same tick with another record replaces the old one, which is how a replayed turn reaches
  // the spectator.
  net::merge_spectator_update(frames, Dictionary{{1, Dictionary{{0, record("Z")}}}});
  EXPECT_EQ(frames.get(1), engine::Variant(Dictionary{{0, record("Z")}}));
}

TEST(SpectatorFeed, MergingSkipsWhatDoesNotHaveTheFramesShape) {
  Dictionary frames{{1, Dictionary{{0, record("A")}}}};
  // One good entry, tick 8, sits among a negative tick, a text key and a value that is no record,
  // so bad entries are skipped one by one and not the whole side with them. The emotes likewise
  // keep "hi" but drop the number and the unknown player 9.
  const Dictionary hostile{
      {1, Dictionary{{-4, record("Neg")}, {"x", record("Text")}, {7, "not a record"}, {8, record("Ok")}}},
      {2, "not a side"},
      {3, Dictionary{{1, record("No such side")}}},
      {"emotes", Dictionary{{1, Dictionary{{2, engine::Variant(5)}, {3, "hi"}}}, {9, Dictionary{{1, "x"}}}}}};
  net::merge_spectator_update(frames, hostile);
  // Side 2 is still absent from the frames, while the merged emotes hold an empty entry for player
  // 2.
  EXPECT_EQ(frames, (Dictionary{{1, Dictionary{{0, record("A")}, {8, record("Ok")}}},
                                {"emotes", Dictionary{{1, Dictionary{{3, "hi"}}}, {2, Dictionary{}}}}}));
}

TEST(SpectatorFeed, ASpectatorFedFromTheStartHoldsThePlayersFrames) {
  Dictionary players{{1, Dictionary{}}, {2, Dictionary{}}, {"finished", false}};
  Dictionary watched;
  net::SpectatorFeed feed;
  const char* moves[] = {"Punch", "Kick", "Block", "Jump"};
  for (int turn = 0; turn < 12; ++turn) {
    // The sides take turns at ticks 0, 7, 14 and so on: turn 0 is side 1 at tick 0, turn 1 is side
    // 2 at tick 7.
    players[1 + turn % 2].as_dictionary().set(turn * 7, record(moves[turn % 4]));
    // By now side 1 has been pushed up to tick 28, so cutting it to tick 0 forces a whole resend.
    // The spectator's "Punch" at 0 becomes "Undo", while its ticks 14 and 28 remain.
    if (turn == 5) players.set(1, Dictionary{{0, record("Undo")}});  // cut back
    if (turn == 11) players.set("finished", true);
    net::merge_spectator_update(watched, feed.take_update(players));
  }
  // The spectator's frames keep the ticks pushed before the cut; the players' frames are within them.
  for (std::int64_t side : {1, 2}) {
    // The check goes one way, from the players to the spectator, because comparing the sides for
    // equality would fail on those leftover ticks.
    const Dictionary pushed = players.get(side).as_dictionary();
    for (const auto& [tick, rec] : pushed)
      EXPECT_EQ(watched.get(side).as_dictionary().get(tick), rec) << side << " " << tick.as_int();
  }
  EXPECT_EQ(watched.get("finished"), engine::Variant(true));
}

}  // namespace
