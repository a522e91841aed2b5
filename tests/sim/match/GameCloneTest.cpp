// A clone of a running match owns every container it holds: one changed in place on the clone, also
// at depth, leaves the original as it was, whichever class keeps it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Variant.h"
#include "sim/match/GameFixture.h"
#include "sim/state/ObjectState.h"
#include "sim/object/NodeKind.h"
#include "sim/object/StateMachine.h"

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
    {"recorded actions", [](Game& g) { g.replay_frames.get(1).as_dictionary().set(4, "Jab"); },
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

}  // namespace
}  // namespace sim
