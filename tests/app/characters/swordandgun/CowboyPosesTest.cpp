// The cowboy's poses: every state he can be in (his own and the base fighter's) is drawn with a pose
// of its own or an alias, none with the idle stance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/characters/SceneStates.h"
#include "app/view/PoseLibrary.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

TEST(CowboyPoses, EveryStateOfTheCowboyAndTheBaseFighterHasItsOwnPoseOrAnAlias) {
  const engine::ResourceTree resources{STILLFRAME_DATA_DIR};
  PoseLibrary poses;
  ASSERT_EQ(poses.load_for_scene(resources, "res://characters/swordandgun/SwordGuy"), "");
  std::vector<test::SceneState> states =
      test::scene_states(resources, "res://characters/swordandgun/SwordGuy.json");
  ASSERT_GT(states.size(), 40u);
  const std::vector<test::SceneState> base = test::scene_states(resources, "res://characters/BaseChar.json");
  ASSERT_GT(base.size(), 30u);
  states.insert(states.end(), base.begin(), base.end());
  test::expect_every_state_posed(poses, states);
}

}  // namespace
}  // namespace app
