// The base fighter's poses: every shared state has one, the states a player must tell apart look
// different, and a pose file that is not well formed is refused with the reason.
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

// Each test gets its own fixture and so a freshly loaded library. A load that reports an error
// fails in SetUp, and the test's body is then not run on empty poses.
class BasePosesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(poses_.load_for_scene(resources_, "res://characters/BaseChar"), ""); }
  engine::ResourceTree resources_{STILLFRAME_DATA_DIR};
  PoseLibrary poses_;
};

// The joints of a pose, the way a player sees it.
std::vector<engine::Vector2> joints(const PoseLibrary& poses, const std::string& state, std::int64_t tick) {
  // The skeleton takes the library's own body sizes, since the same angles put the joints
  // elsewhere on limbs of other lengths.
  Skeleton skeleton(poses.body());
  skeleton.set_pose(poses.sample(state, tick));
  std::vector<engine::Vector2> out;
  // Joints go in by their enum order, so an index means the same joint in any two results and they
  // can be compared pair by pair.
  for (std::size_t j = 0; j < Skeleton::JOINT_COUNT; ++j)
    out.push_back(skeleton.local(static_cast<Skeleton::Joint>(j)));
  return out;
}

// The result is the distance of the joint that moved furthest, not a sum, so one clearly raised
// arm is enough to tell two poses apart: a hand off by 3 and 4 gives 5. Both lists must be equally
// long, as those from joints() are.
double difference(const std::vector<engine::Vector2>& a, const std::vector<engine::Vector2>& b) {
  double most = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    most = std::max(most, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y));
  return most;
}

TEST_F(BasePosesTest, EveryStateOfTheBaseFighterHasItsOwnPosesOrAnAlias) {
  // The states come from the fighter's scene file, so one added there without poses fails here
  // with no change to this test.
  const std::vector<test::SceneState> states =
      test::scene_states(resources_, "res://characters/BaseChar.json");
  // Without this, an empty or cut-short list would let the loop below pass having checked little
  // or nothing.
  ASSERT_GT(states.size(), 30u);
  // A name that no file defines gets the fallback pose, which is what a forgotten state would
  // show.
  const auto standing = joints(poses_, "NoSuchState", 0);
  for (const test::SceneState& state : states) {
    // Only the idle state itself may look like the fallback.
    if (state.name == "Wait") continue;
    EXPECT_GT(difference(joints(poses_, state.name, 8), standing), 2.0)
        << state.name << " falls back to standing";
  }
}

TEST_F(BasePosesTest, TheSharedStatesLookApartAtAGlance) {
  // Each a representative tick well inside the state.
  const std::vector<std::pair<std::string, std::int64_t>> looks = {
      {"Wait", 0},         {"DashForward", 3}, {"Jump", 8},       {"ParryHigh", 4},     {"Grab", 6},
      {"HurtGrounded", 2}, {"HurtAerial", 2},  {"Knockdown", 10}, {"Getup", 6},         {"Landing", 1},
      {"Burst", 8},        {"WallSlam", 2},    {"Grabbed", 2},    {"ForwardThrow", 10}, {"Roll", 5}};
  // Starting at i + 1 compares each pair once and no look with itself: 15 looks make 105 pairs. A
  // look added to the table is held against all the others.
  for (std::size_t i = 0; i < looks.size(); ++i) {
    for (std::size_t j = i + 1; j < looks.size(); ++j) {
      EXPECT_GT(difference(joints(poses_, looks[i].first, looks[i].second),
                           joints(poses_, looks[j].first, looks[j].second)),
                3.0)
          << looks[i].first << " and " << looks[j].first << " look alike";
    }
  }
}

TEST_F(BasePosesTest, KeysAreBlendedAndLoopsRepeat) {
  const PoseLibrary::Track& dash = poses_.track_for("DashForward");
  // A loop of zero would make both samples below tick 1, and the comparison would hold without
  // testing anything.
  ASSERT_GT(dash.loop, 0);
  const Pose a = poses_.sample("DashForward", 1);
  const Pose again = poses_.sample("DashForward", 1 + dash.loop);
  EXPECT_EQ(a.angles, again.angles);
  // Between two keys the pose lies between them.
  const Pose mid = poses_.sample("Grab", 2);
  // Grab is sampled at ticks 0, 2 and 5. Both comparisons are strict, so a library that held the
  // first key or jumped to the next instead of blending would fail.
  const Pose first = poses_.sample("Grab", 0);
  const Pose second = poses_.sample("Grab", 5);
  EXPECT_GT(mid.angles[Pose::R_UPPER_ARM], first.angles[Pose::R_UPPER_ARM]);
  EXPECT_LT(mid.angles[Pose::R_UPPER_ARM], second.angles[Pose::R_UPPER_ARM]);
  // Past the last key of a state without a loop the last key holds.
  EXPECT_EQ(poses_.sample("Getup", 14).angles, poses_.sample("Getup", 500).angles);
}

TEST_F(BasePosesTest, StandingFeetMeetTheFloor) {
  Skeleton skeleton(poses_.body());
  skeleton.set_pose(poses_.sample("Wait", 0));
  // Heights count downwards from the floor at zero, so the head's -33 lies above the feet.
  EXPECT_NEAR(skeleton.local(Skeleton::LEFT_FOOT).y, 0.0, 1.0);
  EXPECT_NEAR(skeleton.local(Skeleton::RIGHT_FOOT).y, 0.0, 1.0);
  // The head sits near the top of the hurtbox (36 units high).
  EXPECT_NEAR(skeleton.local(Skeleton::HEAD).y, -33.0, 2.5);
}

TEST(SkeletonTest, FacingMirrorsEveryJointAboutThePosition) {
  Skeleton skeleton;
  skeleton.set_pose(PoseLibrary::standing_pose());
  const engine::Vector2 right = skeleton.world(Skeleton::RIGHT_HAND, {100.0, 0.0}, 1);
  const engine::Vector2 left = skeleton.world(Skeleton::RIGHT_HAND, {100.0, 0.0}, -1);
  // The same pose is placed at x = 100 facing each way: a hand d to the right of the position must
  // be d to its left when turned. The tiny tolerance covers the rounding from adding and taking
  // off 100.
  EXPECT_NEAR(right.x - 100.0, -(left.x - 100.0), 1e-12);
  EXPECT_DOUBLE_EQ(right.y, left.y);
  // The lookup by limb name must give the same point as the enum, or things attached to a limb by
  // name would sit beside the drawn hand.
  EXPECT_EQ(skeleton.limb_world_position("RightHand", {100.0, 0.0}, -1),
            std::optional<engine::Vector2>(left));
}

// The reason is only a part of the expected message, searched for in the whole, so the wording
// around it may change.
struct BadFile {
  const char* json;
  const char* reason;
};

class BadPoseFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadPoseFileTest, IsRefusedWithItsReasonAndChangesNothing) {
  PoseLibrary poses;
  // A good file goes in first, with a torso angle of 30 and Wait as the fallback, so that any
  // state name leads to a value that can be recognised afterwards.
  ASSERT_EQ(poses.load_text(R"({"states": {"Wait": {"keys": [{"t": 0, "torso": 30}]}}, "fallback": "Wait"})"),
            "");
  const std::string error = poses.load_text(GetParam().json);
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  // The earlier poses still answer after the refusal, so a load may replace nothing until the
  // whole text has been accepted.
  EXPECT_DOUBLE_EQ(poses.sample("Anything", 0).angles[Pose::TORSO], 30.0);
}

// The first two cases fail as JSON or as its outermost type. The others are well-formed objects
// that each break one rule: an unknown field, an empty key list, two keys on the same tick, a
// value of the wrong type or out of range, or a fallback or alias that names a state without
// poses.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPoseFileTest,
    ::testing::Values(BadFile{"[1]", "expected a JSON object"}, BadFile{"{", "invalid JSON"},
                      BadFile{R"({"colour": 1})", "unknown field"},
                      BadFile{R"({"states": {"A": {"keys": []}}})", "a list of 1 to 256 keys"},
                      BadFile{R"({"states": {"A": {"keys": [{"t": 3}, {"t": 3}]}}})", "rising whole ticks"},
                      BadFile{R"({"states": {"A": {"keys": [{"t": 0, "torso": "up"}]}}})", "\"torso\""},
                      BadFile{R"({"states": {"A": {"keys": [{"t": 0, "l_arm": [1e9, 0]}]}}})", "\"l_arm\""},
                      BadFile{R"({"states": {"A": {"keys": [{"t": 0, "tail": 4}]}}})",
                              "unknown field \"tail\""},
                      BadFile{R"({"states": {"A": {"loop": 0, "keys": [{"t": 0}]}}})", "bad \"loop\""},
                      BadFile{R"({"body": {"torso": -3}})", "not a size"},
                      BadFile{R"({"fallback": "Nope"})", "no poses for \"Nope\""},
                      BadFile{R"({"aliases": {"A": "B"}})", "no poses for \"B\""}));

TEST(PoseLibraryTest, AMissingPoseFileIsReportedWithItsPath) {
  engine::ResourceTree resources{STILLFRAME_DATA_DIR};
  PoseLibrary poses;
  // The scene has no pose file, and the loader answers with a message instead of throwing. The
  // path it names is the scene's with .poses.json added, which tells whoever adds a fighter which
  // file to write.
  const std::string error = poses.load_for_scene(resources, "res://characters/Nobody");
  EXPECT_NE(error.find("res://characters/Nobody.poses.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace app
