// A state's boxes as a scene file places them: hitboxes, hurtbox states and limb hurtboxes as children
// of the state, scheduled in child order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/hurtbox/StateBoxesFixture.h"

namespace sim::test {
namespace {

// Loads scenes from the fixture directory plus an in-memory overlay. Members are initialised in
// declaration order, so resources must stay above loader, which is built from it. The overlay
// pointer is kept so that a test can add files after mounting.
class StateBoxesSceneTest : public ::testing::Test {
 protected:
  StateBoxesSceneTest()
      : resources(STILLFRAME_SOURCE_DIR "/tests/sim/state/fixtures"),
        overlay(std::make_shared<engine::MemoryMount>()),
        loader(resources, registry()) {
    resources.mount(overlay);
  }
  // Registration comes first, so the test classes are in place before the loader's constructor
  // receives the registry.
  static const engine::ClassRegistry& registry() {
    register_hitbox_test_classes();
    return sim_registry();
  }

  engine::ResourceTree resources;
  std::shared_ptr<engine::MemoryMount> overlay;
  engine::SceneLoader loader;
  SimWorld world;
};

TEST_F(StateBoxesSceneTest, AStatesBoxChildrenAreScheduledInChildOrder) {
  const engine::SceneResult result = loader.load("res://boxes/Swinger");
  ASSERT_TRUE(result) << result.error();
  BaseObj& obj = *world.match->add_fighter(result.value()->instance_as<BaseObj>(), 1);
  ObjectState& swing = StateBoxesMatch::state(obj, "Swing");
  // The host renames its hitboxes ("P1_HB_<i>"): found by their place.
  auto* blade = dynamic_cast<Hitbox*>(swing.get_child(0));
  auto* tip = dynamic_cast<Hitbox*>(swing.get_child(4));
  auto* arm = swing.get_node_as<LimbHurtbox>("Arm");
  ASSERT_TRUE(blade && tip && arm);
  // Children 0 and 4 are the hitboxes; the list skips the other kinds of box between them and
  // keeps child order.
  EXPECT_EQ(swing.all_hitbox_nodes, (std::vector<Hitbox*>{blade, tip}));
  EXPECT_EQ(blade->grouped_hitboxes, (std::vector<Hitbox*>{blade}));
  EXPECT_EQ(swing.earliest_hitbox, 2);
  // Keyed by start tick, so one key holds one hurtbox state: the box at key 1 is the one that
  // widens the host at t = 1.
  ASSERT_EQ(swing.hurtbox_state_change_frames.size(), 1u);
  EXPECT_EQ(swing.hurtbox_state_change_frames.at(1)->get_name(), "Crouch2");
  EXPECT_EQ(swing.limb_hurtboxes, (std::vector<LimbHurtbox*>{arm}));

  obj.change_state("Swing");
  std::vector<std::string> seen;
  for (int t = 0; t < 5; ++t) {
    world.tick();
    seen.push_back(std::to_string(obj.hurtbox->width) + (blade->active ? " blade" : "") +
                   (tip->active ? " tip" : "") + (arm->active ? " arm" : ""));
  }
  // Entry t is read after state tick t. The host is 14 wide on ticks 1 to 3 and back to 8 on tick
  // 4, while the arm is active on ticks 2 and 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"8", "14 blade tip", "14 blade arm", "14 arm", "8"}));
}

// A word where a tick number belongs must fail the whole load. The node path and the property are
// looked for separately, so the rest of the message may change.
TEST_F(StateBoxesSceneTest, ABadBoxSettingIsALoadErrorNamingTheBox) {
  overlay->add("boxes/Bad.json", R"({"type": "BaseObj", "name": "Bad", "children": [
      {"type": "StateMachine", "name": "StateMachine", "children": [
        {"type": "ObjectState", "name": "Swing", "children": [
          {"type": "LimbHurtbox", "name": "Arm", "props": {"start_tick": "soon"}}]}]}]})");
  const engine::SceneResult result = loader.load("res://boxes/Bad");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("Bad/StateMachine/Swing/Arm"), std::string::npos) << result.error();
  EXPECT_NE(result.error().find("start_tick"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace sim::test
