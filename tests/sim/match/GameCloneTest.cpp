// A clone of a running match owns every container it holds: one changed in place on the clone, also
// at depth, leaves the original as it was, whichever class keeps it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/Variant.h"
#include "sim/match/GameFixture.h"
#include "sim/object/NodeKind.h"
#include "sim/object/StateMachine.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"
#include "sim/state/ObjectState.h"

namespace sim {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

ObjectState& state_of(const Game& game, const std::string& name) {
  return *node_cast<ObjectState>(game.p1()->get_state(name));
}

struct Case {
  const char* name;
  // Changes the container in place on the match it is given.
  std::function<void(Game&)> change;
  // The container's value, as a deep copy.
  std::function<Variant(const Game&)> read;
};

const Case CASES[] = {
    {"match data", [](Game& g) { g.match_data.get("selected_characters").as_dictionary().clear(); },
     [](const Game& g) { return Variant(g.match_data.plain()).duplicate(); }},
    {"recorded actions", [](Game& g) { side_actions(g.replay_frames, 1)->set(4, "Jab"); },
     [](const Game& g) { return Variant(g.replay_frames.plain()).duplicate(); }},
    {"fighter action cancels",
     [](Game& g) { g.p1()->action_cancels.get("Grounded").as_array().push_back("Dance"); },
     [](const Game& g) { return Variant(g.p1()->action_cancels.plain()).duplicate(); }},
    {"fighter buffered input",
     [](Game& g) { g.p1()->buffered_input.get("data").as_dictionary().set("x", 9); },
     [](const Game& g) { return Variant(g.p1()->buffered_input.plain()).duplicate(); }},
    {"object default hurtbox", [](Game& g) { g.p1()->default_hurtbox.set("width", 99); },
     [](const Game& g) { return Variant(g.p1()->default_hurtbox.plain()).duplicate(); }},
    {"state data",
     [](Game& g) { state_of(g, "Walk").data.as_dictionary().get("dir").as_dictionary().set("x", 2); },
     [](const Game& g) { return state_of(g, "Walk").data.duplicate(); }},
    {"state host commands", [](Game& g) { state_of(g, "Jab").host_commands.set(5, "Dance"); },
     [](const Game& g) { return Variant(state_of(g, "Jab").host_commands.plain()).duplicate(); }},
    {"pending state data",
     [](Game& g) {
       g.p1()->state_machine->queued_data.at(0).as_dictionary().get("dir").as_dictionary().set("x", 3);
     },
     [](const Game& g) {
       Array queued;
       for (const Variant& data : g.p1()->state_machine->queued_data) queued.push_back(data.duplicate());
       return Variant(queued);
     }},
};

TEST(GameCloneTest, AContainerChangedOnACloneLeavesTheOriginalAlone) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    test::GameWorld world;
    world.start_ok();
    world.tick(2);
    // Nested containers for the changes to reach into.
    Game& live = *world.game;
    live.replay_frames.set(1, Dictionary{{2, "Walk"}});
    live.p1()->buffered_input = Dictionary{{"action", "Walk"}, {"data", Dictionary{{"x", 1}}}};
    state_of(live, "Walk").data = Dictionary{{"dir", Dictionary{{"x", 1}}}};
    live.p1()->state_machine->queue_state("Walk", Dictionary{{"dir", Dictionary{{"x", 1}}}});
    ASSERT_TRUE(live.p1()->action_cancels.get("Grounded").is_array());
    const Variant before = c.read(live);

    Game& clone = world.add_clone();
    c.change(clone);
    EXPECT_NE(c.read(clone), before);
    EXPECT_EQ(c.read(live), before);
  }
}

// A copy shares the original's action records, so what either side records, cuts or marks after the
// copy must reach neither the other's sides nor its emotes, and no record either sees may change.
struct FramesCase {
  const char* name;
  bool on_clone;  // else on the original, through its replay manager (whose record it holds)
  std::function<void(Game&, ReplayManager&)> change;
};

Dictionary record(const char* action) {
  return Dictionary{{"action", action}, {"data", Dictionary{{"x", 1}}}, {"extra", Dictionary()}};
}

const FramesCase FRAMES_CASES[] = {
    {"original records an action", false,
     [](Game&, ReplayManager& m) { m.record_action(1, 9, record("Jab")); }},
    {"original replaces a record", false,
     [](Game&, ReplayManager& m) { m.record_action(1, 5, record("Heavy")); }},
    {"original cuts its record", false, [](Game&, ReplayManager& m) { m.cut_replay(3); }},
    {"original emotes", false, [](Game&, ReplayManager& m) { m.emote("gg", 1, 6); }},
    {"original takes a new record", false, [](Game&, ReplayManager& m) { m.init(); }},
    {"clone records an action", true,
     [](Game& g, ReplayManager&) { side_actions(g.replay_frames, 2)->set(9, record("Jab")); }},
    {"clone erases a record", true,
     [](Game& g, ReplayManager&) { side_actions(g.replay_frames, 1)->erase(2); }},
    {"clone emotes", true,
     [](Game& g, ReplayManager&) {
       g.replay_frames.get("emotes").as_dictionary().get(1).as_dictionary().set(3, "hi");
     }},
};

TEST(GameCloneTest, RecordedActionsChangedAfterACopyStayWithTheirOwnMatch) {
  for (const FramesCase& c : FRAMES_CASES) {
    SCOPED_TRACE(c.name);
    test::GameWorld world;
    ReplayManager manager;
    world.game->replay_manager = &manager;
    world.start_ok();
    Game& live = *world.game;
    ASSERT_TRUE(live.replay_frames.same_storage(manager.frames()));
    manager.record_action(1, 2, record("Walk"));
    manager.record_action(1, 5, record("Walk"));
    manager.record_action(2, 2, record("Dash"));
    manager.emote("hello", 2, 2);
    const Dictionary before = live.replay_frames.duplicate(true);

    Game& clone = world.add_clone();
    ASSERT_EQ(clone.replay_frames, before);
    c.change(clone, manager);
    const Game& changed = c.on_clone ? clone : live;
    const Game& other = c.on_clone ? live : clone;
    EXPECT_NE(changed.replay_frames, before);
    EXPECT_EQ(other.replay_frames, before);
  }
}

// The copy costs the same at any length of the match: it takes the sides' records without copying them.
TEST(GameCloneTest, ACopySharesTheRecordedSidesUntilItWritesToOne) {
  test::GameWorld world;
  world.start_ok();
  Game& live = *world.game;
  live.replay_frames.set(1, Dictionary{{2, record("Walk")}});
  Game& clone = world.add_clone();
  EXPECT_TRUE(side_actions(std::as_const(clone.replay_frames), 1)
                  ->same_storage(*side_actions(std::as_const(live.replay_frames), 1)));
  side_actions(clone.replay_frames, 1)->set(9, record("Jab"));
  EXPECT_FALSE(side_actions(std::as_const(clone.replay_frames), 1)
                   ->same_storage(*side_actions(std::as_const(live.replay_frames), 1)));
  EXPECT_FALSE(side_actions(std::as_const(live.replay_frames), 1)->has(9));
}

}  // namespace
}  // namespace sim
