// The frames record held by the manager: recording, reading, emotes, cutting, trimming and undo.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sim/replay/ReplayManager.h"

namespace sim {
namespace {

using engine::Dictionary;
using engine::Variant;

// Builds an action in the shape the recorder takes, with a nested "extra" map; the tests tell
// actions apart by name only.
Dictionary action(const std::string& name) {
  return Dictionary{{"action", name}, {"data", Variant()}, {"extra", Dictionary{{"feint", false}}}};
}

std::string action_name(const std::optional<Dictionary>& a) {
  return a ? a->get("action").as_string() : std::string("<none>");
}

// Lists the ticks in the order the record holds them. The pointer from side_actions is used
// unchecked, so the side must be one the record has, 1 or 2.
std::vector<std::int64_t> ticks(const ReplayManager& replays, int side) {
  std::vector<std::int64_t> out;
  for (const auto& [tick, a] : *side_actions(replays.frames(), side)) out.push_back(tick.as_int());
  return out;
}

class ReplayRecordTest : public ::testing::Test {
 protected:
  // No file is touched by these tests.
  ReplayManager replays{"/nonexistent-replay-test-folder"};
};

// A new manager and one after init() must hold the same empty record. The action and the end
// reason are set first so that init() has something to clear.
TEST_F(ReplayRecordTest, StartsEmptyAndInitResets) {
  EXPECT_EQ(replays.frames(), empty_replay_frames());
  EXPECT_FALSE(replays.playback);
  EXPECT_FALSE(replays.resim_tick.has_value());
  EXPECT_FALSE(replays.chess_timer_state.has_value());

  replays.record_action(1, 5, action("Jump"));
  replays.set_end_reason("ko");
  replays.init();
  const Dictionary empty = empty_replay_frames();
  EXPECT_EQ(replays.frames(), empty);
  // The empty record has no "end_reason" key at all, while "finished" is present and false.
  EXPECT_FALSE(empty.has("end_reason"));
  EXPECT_EQ(empty.get("finished"), Variant(false));
  EXPECT_EQ(ReplayManager::frame_ids(), (engine::Array{1, 2}));
}

// Recording again for the same side and tick replaces the earlier action, so "Grab" wins over
// "Block" and tick 10 is listed once.
TEST_F(ReplayRecordTest, OneActionPerSideAndTickKeptAsACopy) {
  Dictionary jump = action("Jump");
  replays.record_action(1, 10, jump);
  jump.set("action", "Changed");  // the panel's dictionary changes later; the record must not
  replays.record_action(2, 10, action("Block"));
  replays.record_action(2, 10, action("Grab"));
  // Side 3 is dropped without an error and must not leave a key of its own in the frames.
  replays.record_action(3, 10, action("Ignored"));

  EXPECT_EQ(action_name(replays.action_at(1, 10)), "Jump");
  EXPECT_EQ(action_name(replays.action_at(2, 10)), "Grab");
  EXPECT_EQ(ticks(replays, 2), std::vector<std::int64_t>{10});
  EXPECT_FALSE(replays.action_at(1, 11).has_value());
  EXPECT_FALSE(replays.frames().has(3));
  // Ticks stay whole numbers.
  EXPECT_TRUE(replays.frames().get(1).as_dictionary().has(10));
  // A Dictionary tells the key 10 from the key 10.0, so a tick stored as a float would never be
  // found by a whole-number lookup.
  EXPECT_FALSE(replays.frames().get(1).as_dictionary().has(10.0));
}

// The highest tick decides, not the order of recording: "Early" is recorded last, at tick 10, yet
// "Late" at tick 50 is the answer. A side without actions gives an empty optional.
TEST_F(ReplayRecordTest, LastActionIsTheOneAtTheHighestTick) {
  EXPECT_FALSE(replays.get_last_action(1).has_value());
  // A spectator merge may add ticks out of order.
  replays.record_action(1, 50, action("Late"));
  replays.record_action(1, 10, action("Early"));
  EXPECT_EQ(action_name(replays.get_last_action(1)), "Late");
  EXPECT_FALSE(replays.get_last_action(2).has_value());
}

// A second emote on the same tick replaces the first, so "gg" stays for tick 30. During playback
// nothing is added, otherwise a replayed emote would be written into the record it came from.
TEST_F(ReplayRecordTest, EmotesAreKeptByTickExceptInPlayback) {
  replays.emote("hi", 1, 30);
  replays.emote("gg", 1, 30);
  replays.emote("ok", 2, 31);
  replays.playback = true;
  replays.emote("replayed", 1, 40);

  ASSERT_NE(replays.emotes(1), nullptr);
  EXPECT_EQ(*replays.emotes(1), (Dictionary{{30, "gg"}}));
  EXPECT_EQ(*replays.emotes(2), (Dictionary{{31, "ok"}}));
}

// replace_frames accepts a record whose emotes are absent or malformed, since playback needs only
// the two sides. emotes() then returns null, and the next emote() builds the map it needs.
TEST_F(ReplayRecordTest, EmoteAddsTheMapsARecordFromOutsideLacks) {
  Dictionary bare{{1, Dictionary()}, {2, Dictionary()}};
  ASSERT_TRUE(replays.replace_frames(bare));
  EXPECT_EQ(replays.emotes(1), nullptr);
  replays.emote("hi", 2, 7);
  EXPECT_EQ(*replays.emotes(2), (Dictionary{{7, "hi"}}));

  // Here "emotes" exists but its entry for side 1 is a text. emote() puts a map in its place and
  // does not fail on it.
  Dictionary odd{{1, Dictionary()}, {2, Dictionary()}, {"emotes", Dictionary{{1, "not a map"}}}};
  ASSERT_TRUE(replays.replace_frames(odd));
  replays.emote("yo", 1, 8);
  EXPECT_EQ(*replays.emotes(1), (Dictionary{{8, "yo"}}));
}

// A refused record must leave the old one whole. The action "Keep" is recorded first and looked up
// after each refusal, which would show a record that was replaced or cleared before its check was
// done.
TEST_F(ReplayRecordTest, ReplaceFramesRefusesARecordThatCannotDrivePlayback) {
  replays.record_action(1, 3, action("Keep"));
  // The two cases with text keys matter for records from outside: "5" and "1" look right when
  // printed but are not the whole numbers that playback looks up.
  const std::vector<std::pair<std::string, Dictionary>> bad{
      {"no side 2", Dictionary{{1, Dictionary()}}},
      {"side as list", Dictionary{{1, Dictionary()}, {2, engine::Array{}}}},
      {"text tick", Dictionary{{1, Dictionary{{"5", action("X")}}}, {2, Dictionary()}}},
      {"action not a map", Dictionary{{1, Dictionary{{5, "X"}}}, {2, Dictionary()}}},
      {"side keys as texts", Dictionary{{"1", Dictionary()}, {"2", Dictionary()}}},
  };
  for (const auto& [label, frames] : bad) {
    const engine::Expected<void> refused = replays.replace_frames(frames);
    EXPECT_FALSE(refused) << label;
    EXPECT_FALSE(refused.error().empty()) << label;
    EXPECT_EQ(action_name(replays.action_at(1, 3)), "Keep") << label;
  }
}

// The cut tick itself stays. With a cut at 20, side 1 keeps 10 and 20, while side 2, recorded one
// tick later each time, keeps 11 and loses 21 and 31.
TEST_F(ReplayRecordTest, CutReplayDropsEveryLaterActionOnBothSides) {
  for (std::int64_t t : {10, 20, 30}) {
    replays.record_action(1, t, action("A"));
    replays.record_action(2, t + 1, action("B"));
  }
  replays.cut_replay(20);
  EXPECT_EQ(ticks(replays, 1), (std::vector<std::int64_t>{10, 20}));
  EXPECT_EQ(ticks(replays, 2), (std::vector<std::int64_t>{11}));
}

// One record, one undo and the outcome: resim_tick is the tick up to which the match is to be
// simulated again, and the two lists are the ticks left on each side.
struct UndoCase {
  std::string label;
  std::vector<std::pair<int, std::int64_t>> actions;
  bool cut;
  std::int64_t resim_tick;
  std::vector<std::int64_t> side1_left, side2_left;
};

class ReplayUndoTest : public ::testing::TestWithParam<UndoCase> {};

// The last turn is the highest tick of both sides, together with the other side's last action if
// that lies at most two ticks earlier. Its actions are removed, and resimulation ends two ticks
// before the earliest of them.
TEST_P(ReplayUndoTest, RemovesTheLastTurnAndSetsTheResimulationEnd) {
  const UndoCase& c = GetParam();
  ReplayManager replays{"/nonexistent-replay-test-folder"};
  for (const auto& [side, tick] : c.actions) replays.record_action(side, tick, action("A"));
  replays.undo(c.cut);
  EXPECT_TRUE(replays.resimulating);
  EXPECT_TRUE(replays.playback);
  EXPECT_EQ(replays.resim_tick, c.resim_tick);
  EXPECT_EQ(ticks(replays, 1), c.side1_left);
  EXPECT_EQ(ticks(replays, 2), c.side2_left);
}

// Worked through: actions at 120 and 119 are one turn, so the end is 119 - 2 = 117. With 118 and
// 120 it is 116, but 117 is three ticks off and stays, giving 120 - 2 = 118. An empty record
// counts from 0 and gives -2. Without the cut no action goes and the end is -1. The labels become
// test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayUndoTest,
    ::testing::Values(
        UndoCase{"BothSidesActed", {{1, 60}, {2, 60}, {1, 120}, {2, 119}}, true, 117, {60}, {60}},
        UndoCase{"OnlySideOneActed", {{1, 60}, {2, 80}, {1, 120}}, true, 118, {60}, {80}},
        UndoCase{"TwoTicksBeforeStillCounts", {{1, 118}, {2, 120}}, true, 116, {}, {}},
        UndoCase{"ThreeTicksBeforeDoesNot", {{1, 117}, {2, 120}}, true, 118, {117}, {}},
        UndoCase{"EmptyRecord", {}, true, -2, {}, {}},
        UndoCase{"WithoutCutKeepsEverything", {{1, 120}, {2, 119}}, false, -1, {120}, {119}}),
    [](const auto& info) { return info.param.label; });

// A second undo during a running resimulation would remove one more turn and move the end that the
// simulation is heading for. Actions, resim_tick and playback must all stay as they were.
TEST_F(ReplayRecordTest, UndoWhileResimulatingIsIgnored) {
  replays.record_action(1, 120, action("A"));
  replays.resimulating = true;
  replays.resim_tick = 50;
  replays.undo();
  EXPECT_EQ(ticks(replays, 1), std::vector<std::int64_t>{120});
  EXPECT_EQ(replays.resim_tick, 50);
  EXPECT_FALSE(replays.playback);
}

// "decided" is what should_trim_final_turn answers and "expected" what trim_final_turn returns:
// the tick removed, or 0 when nothing was. They are separate because a match can be decided and
// still have nothing to trim.
struct TrimCase {
  std::string label;
  std::optional<std::string> end_reason;
  bool finished;
  std::int64_t last_tick;
  bool decided;
  std::int64_t expected;
};

class ReplayTrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(ReplayTrimTest, TrimsOnlyAFinalTurnThatDecidedTheMatch) {
  const TrimCase& c = GetParam();
  ReplayManager replays{"/nonexistent-replay-test-folder"};
  replays.record_action(1, 0, action("Start"));
  // With last_tick 0 the record holds only the opening action at tick 0, and trimming must not
  // take that one.
  if (c.last_tick > 0) {
    replays.record_action(1, c.last_tick, action("Final"));
    replays.record_action(2, c.last_tick, action("Final"));
    replays.emote("gg", 2, c.last_tick);
  }
  if (c.end_reason) replays.set_end_reason(*c.end_reason);
  replays.set_finished(c.finished);

  EXPECT_EQ(replays.should_trim_final_turn(), c.decided);
  // Compared below with the record after the call, so it has to be a copy of its own: trimming
  // changes the held frames in place.
  const Dictionary before = replays.frames().duplicate();
  EXPECT_EQ(replays.trim_final_turn(), c.expected);
  if (c.expected == 0) {
    EXPECT_EQ(replays.frames(), before);
    return;
  }
  EXPECT_FALSE(replays.action_at(1, c.last_tick).has_value());
  EXPECT_FALSE(replays.action_at(2, c.last_tick).has_value());
  EXPECT_TRUE(replays.action_at(1, 0).has_value());
  EXPECT_TRUE(replays.emotes(2)->empty());
  // The trimmed match is open again, so its finished flag is cleared, while the reason it ended
  // stays readable. With no reason set, end_reason() gives an empty text.
  EXPECT_FALSE(replays.is_finished());
  EXPECT_EQ(replays.end_reason(), c.end_reason.value_or(""));
}

// "ko" and "forfeit" decide even with finished false, and "timeout" does not even with finished
// true. With an unknown reason or none, the finished flag settles it. In the last case the match
// is decided, but its highest tick is 0, so the result is 0 and the record stays.
INSTANTIATE_TEST_SUITE_P(Cases, ReplayTrimTest,
                         ::testing::Values(TrimCase{"Knockout", "ko", false, 300, true, 300},
                                           TrimCase{"Forfeit", "forfeit", false, 300, true, 300},
                                           TrimCase{"TimeoutNeverTrims", "timeout", true, 300, false, 0},
                                           TrimCase{"NoReasonFinished", std::nullopt, true, 300, true, 300},
                                           TrimCase{"NoReasonUnfinished", std::nullopt, false, 300, false, 0},
                                           TrimCase{"UnknownReasonGoesByFinished", "unknown", true, 300, true,
                                                    300},
                                           TrimCase{"HighestTickZero", std::nullopt, true, 0, true, 0}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace sim
