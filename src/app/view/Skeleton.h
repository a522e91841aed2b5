#pragma once
// A fighter's body as the view poses and draws it: hips, chest, head, upper and lower arms and legs,
// hands and feet. A pose gives each segment an angle; the skeleton turns it into joint points in the
// fighter's own frame (x forward, y down, the feet's origin at the fighter's position). The painter
// draws limbs between these points, and the limb query answers with the same points, so whatever is
// attached to a limb (auras, limb boxes, effects) stands where the limb is drawn.
//
// Paired limbs: "Right..." is the near (front) side, drawn over the body, "Left..." the far side.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/Variant.h"

namespace app {

// Segment angles in degrees. Limbs: 0 points straight down, positive swings forward. Torso and
// head: 0 stands straight up, positive leans forward. Every angle is absolute (not relative to
// the parent), so keyframes read the way the body looks.
struct Pose {
  enum Segment : std::size_t {
    TORSO,
    HEAD,
    L_UPPER_ARM,
    L_FOREARM,
    R_UPPER_ARM,
    R_FOREARM,
    L_THIGH,
    L_SHIN,
    R_THIGH,
    R_SHIN,
    SEGMENT_COUNT
  };
  // The hips relative to the fighter's position.
  double hip_x = 0.0;
  double hip_y = -16.5;
  // The whole body turns about the hips by this (degrees, positive turns forward).
  double rotation = 0.0;
  std::array<double, SEGMENT_COUNT> angles{};

  // Linear blend from a (t = 0) to b (t = 1).
  static Pose lerp(const Pose& a, const Pose& b, double t);
};

// Segment lengths and thicknesses of one character, in world units.
struct BodyShape {
  double torso = 11.0;
  double neck = 5.5;
  double head_radius = 4.0;
  double upper_arm = 7.0;
  double forearm = 6.5;
  double thigh = 8.5;
  double shin = 8.5;
  double torso_width = 7.0;
  double arm_width = 3.2;
  double leg_width = 4.0;
  double hand_radius = 1.9;
  double foot_length = 4.0;
};

class Skeleton {
 public:
  enum Joint : std::size_t {
    HIPS,
    CHEST,
    HEAD,
    LEFT_ELBOW,
    LEFT_HAND,
    RIGHT_ELBOW,
    RIGHT_HAND,
    LEFT_KNEE,
    LEFT_FOOT,
    RIGHT_KNEE,
    RIGHT_FOOT,
    JOINT_COUNT
  };

  Skeleton() = default;
  explicit Skeleton(const BodyShape& shape) : shape_(shape) {}

  const BodyShape& shape() const { return shape_; }
  // Places every joint for the pose.
  void set_pose(const Pose& pose);
  const Pose& pose() const { return pose_; }

  // A joint in the fighter's frame, facing right.
  engine::Vector2 local(Joint joint) const { return points_[joint]; }
  // A joint in the world: mirrored by facing (1 or -1) and moved to the fighter's position.
  engine::Vector2 world(Joint joint, engine::Vector2 position, int facing) const;
  // The direction a segment points, in the fighter's frame (unit length).
  engine::Vector2 direction(Pose::Segment segment) const;

  // The limb query: "Hips", "Chest", "Head", "LeftElbow", "LeftHand", "RightHand", "LeftKnee",
  // "LeftFoot", ... Nothing for any other name.
  static std::optional<Joint> joint_named(std::string_view limb);
  static std::string_view joint_name(Joint joint);
  // The bones, by segment: "Torso" (hips to chest), "Neck" (chest to the head's centre),
  // "LeftUpperArm", "LeftForearm", "RightUpperArm", "RightForearm", "LeftThigh", "LeftShin",
  // "RightThigh", "RightShin"; each runs from its start joint to its end joint.
  static std::optional<Pose::Segment> bone_named(std::string_view bone);
  static std::string_view bone_name(Pose::Segment bone);
  static Joint bone_start(Pose::Segment bone);
  static Joint bone_end(Pose::Segment bone);
  // A point given along a bone (from its start joint, towards its end) and across it (towards the
  // front while the body stands at rest), in the fighter's frame facing right.
  engine::Vector2 on_bone(Pose::Segment bone, double along, double across) const;
  // Whether a bone is on the far side (drawn darker, behind the body).
  static bool far_side(Pose::Segment bone);
  std::optional<engine::Vector2> limb_world_position(std::string_view limb, engine::Vector2 position,
                                                     int facing) const;

 private:
  BodyShape shape_;
  Pose pose_;
  std::array<engine::Vector2, JOINT_COUNT> points_{};
  std::array<engine::Vector2, Pose::SEGMENT_COUNT> dirs_{};
};

}  // namespace app
