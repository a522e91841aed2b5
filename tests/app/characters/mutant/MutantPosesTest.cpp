// The mutant's poses: every state it can be in (its own and the base fighter's) is drawn with a pose
// of its own or an alias, and every attack moves visibly between its start and its first hit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/characters/SceneStates.h"
#include "app/view/PoseLibrary.h"
#include "app/view/Skeleton.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

using test::scene_states;
using test::SceneState;

// The farthest any joint moves between two ticks of a state; with `shape_only` the body's turn as a
// whole (a spin) does not count.
double joint_distance(const PoseLibrary& poses, const std::string& state, std::int64_t a, std::int64_t b,
                      bool shape_only = false) {
  Pose pa = poses.sample(state, a), pb = poses.sample(state, b);
  if (shape_only) pa.rotation = pb.rotation = 0.0;
  Skeleton first(poses.body()), second(poses.body());
  first.set_pose(pa);
  second.set_pose(pb);
  double most = 0.0;
  for (std::size_t j = 0; j < Skeleton::JOINT_COUNT; ++j) {
    const auto p = first.local(static_cast<Skeleton::Joint>(j));
    const auto q = second.local(static_cast<Skeleton::Joint>(j));
    most = std::max(most, std::hypot(p.x - q.x, p.y - q.y));
  }
  return most;
}

class MutantPoses : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(poses_.load_for_scene(resources_, "res://characters/mutant/Beast"), ""); }
  engine::ResourceTree resources_{STILLFRAME_DATA_DIR};
  PoseLibrary poses_;
};

TEST_F(MutantPoses, EveryStateOfTheBeastAndTheBaseFighterHasItsOwnPoseOrAnAlias) {
  std::vector<SceneState> states = scene_states(resources_, "res://characters/mutant/Beast.json");
  ASSERT_GT(states.size(), 30u);
  const std::vector<SceneState> base = scene_states(resources_, "res://characters/BaseChar.json");
  ASSERT_GT(base.size(), 30u);
  states.insert(states.end(), base.begin(), base.end());
  test::expect_every_state_posed(poses_, states);
}

TEST_F(MutantPoses, EveryAttackWindsUpAndStrikesBeforeItsFirstHit) {
  for (const SceneState& state : scene_states(resources_, "res://characters/mutant/Beast.json")) {
    if (state.first_hit < 1) continue;
    SCOPED_TRACE(state.name);
    // A limb travels a clear distance from the opening stance to the strike.
    EXPECT_GT(joint_distance(poses_, state.name, 0, state.first_hit), 6.0);
    // The strike holds its shape through the hit's first tick rather than still blending in.
    EXPECT_LT(joint_distance(poses_, state.name, state.first_hit, state.first_hit + 1, true), 6.0);
  }
}

TEST_F(MutantPoses, GroundedStanceStandsOnTheFloorAndHunches) {
  Skeleton skeleton(poses_.body());
  skeleton.set_pose(poses_.sample("Wait", 0));
  const double lowest =
      std::max(skeleton.local(Skeleton::LEFT_FOOT).y, skeleton.local(Skeleton::RIGHT_FOOT).y);
  EXPECT_NEAR(lowest, 0.0, 0.5);
  // The head hangs ahead of the hips: the silhouette of a beast, not an upright fighter.
  EXPECT_GT(skeleton.local(Skeleton::HEAD).x - skeleton.local(Skeleton::HIPS).x, 6.0);
}

}  // namespace
}  // namespace app
