/*
 * Turns a pose's angles into joint points and answers questions about them by joint or bone.
 * set_pose computes every direction and point once; world, limb_world_position, direction and
 * on_bone then just read those results, so they reflect the last pose set. Names are resolved
 * through constant tables whose order must match the Joint and Segment enums, because the enum
 * value is the index. Facing is applied only in world; everything stored faces right.
 */
#include "app/view/Skeleton.h"

#include <cmath>
#include <numbers>

namespace app {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// 0 points down, positive swings forward (+x).
engine::Vector2 hanging(double degrees) { return {std::sin(degrees * DEG), std::cos(degrees * DEG)}; }
// 0 points up, positive leans forward.
engine::Vector2 standing(double degrees) { return {std::sin(degrees * DEG), -std::cos(degrees * DEG)}; }

// Moves from a by length along b, where b is a direction of unit length.
engine::Vector2 add(engine::Vector2 a, engine::Vector2 b, double length) {
  return {a.x + b.x * length, a.y + b.y * length};
}

constexpr std::array<std::string_view, Skeleton::JOINT_COUNT> JOINT_NAMES = {
    "Hips",      "Chest",    "Head",     "LeftElbow", "LeftHand", "RightElbow",
    "RightHand", "LeftKnee", "LeftFoot", "RightKnee", "RightFoot"};

// In Segment order. The segment HEAD is called "Neck" here, as it runs from the chest to the
// head's centre.
constexpr std::array<std::string_view, Pose::SEGMENT_COUNT> BONE_NAMES = {
    "Torso",        "Neck",      "LeftUpperArm", "LeftForearm", "RightUpperArm",
    "RightForearm", "LeftThigh", "LeftShin",     "RightThigh",  "RightShin"};

struct BoneEnds {
  Skeleton::Joint start;
  Skeleton::Joint end;
};
// Also in Segment order. Each bone's start is the joint set_pose grows it from, so the two must be
// changed together.
constexpr std::array<BoneEnds, Pose::SEGMENT_COUNT> BONE_ENDS = {{
    {Skeleton::HIPS, Skeleton::CHEST},
    {Skeleton::CHEST, Skeleton::HEAD},
    {Skeleton::CHEST, Skeleton::LEFT_ELBOW},
    {Skeleton::LEFT_ELBOW, Skeleton::LEFT_HAND},
    {Skeleton::CHEST, Skeleton::RIGHT_ELBOW},
    {Skeleton::RIGHT_ELBOW, Skeleton::RIGHT_HAND},
    {Skeleton::HIPS, Skeleton::LEFT_KNEE},
    {Skeleton::LEFT_KNEE, Skeleton::LEFT_FOOT},
    {Skeleton::HIPS, Skeleton::RIGHT_KNEE},
    {Skeleton::RIGHT_KNEE, Skeleton::RIGHT_FOOT},
}};

}  // namespace

// Angles blend as plain numbers, without taking the short way round: 350 to 10 passes through 180
// at t = 0.5. This lets keys from 0 to 360 describe a full turn. t is not clamped, so values
// outside 0 to 1 extrapolate.
Pose Pose::lerp(const Pose& a, const Pose& b, double t) {
  Pose out;
  out.hip_x = a.hip_x + (b.hip_x - a.hip_x) * t;
  out.hip_y = a.hip_y + (b.hip_y - a.hip_y) * t;
  out.rotation = a.rotation + (b.rotation - a.rotation) * t;
  for (std::size_t i = 0; i < SEGMENT_COUNT; ++i)
    out.angles[i] = a.angles[i] + (b.angles[i] - a.angles[i]) * t;
  return out;
}

// Must run before any point or direction is read; constructing with a shape does not place the
// joints.
void Skeleton::set_pose(const Pose& pose) {
  pose_ = pose;
  const double turn = pose.rotation * DEG;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  // Forward turns are clockwise on screen for a fighter facing right (y grows downward).
  const auto turned = [c, s](engine::Vector2 v) {
    // With a rotation of 90, an upright direction (0, -1) becomes (1, 0), so the body falls
    // forward.
    return engine::Vector2{v.x * c - v.y * s, v.x * s + v.y * c};
  };
  for (std::size_t i = 0; i < Pose::SEGMENT_COUNT; ++i) {
    const bool upright = i == Pose::TORSO || i == Pose::HEAD;
    // Only directions are turned. Because the points are chained from the hips, the whole body
    // then turns about the hips, which stay where the pose puts them.
    dirs_[i] = turned(upright ? standing(pose.angles[i]) : hanging(pose.angles[i]));
  }
  const engine::Vector2 hips{pose.hip_x, pose.hip_y};
  points_[HIPS] = hips;
  // Parents come before children, as each point starts from one already placed. With the default
  // shape and pose the chest is at y = -16.5 - 11 = -27.5 and the head at -33.
  points_[CHEST] = add(hips, dirs_[Pose::TORSO], shape_.torso);
  points_[HEAD] = add(points_[CHEST], dirs_[Pose::HEAD], shape_.neck);
  points_[LEFT_ELBOW] = add(points_[CHEST], dirs_[Pose::L_UPPER_ARM], shape_.upper_arm);
  points_[LEFT_HAND] = add(points_[LEFT_ELBOW], dirs_[Pose::L_FOREARM], shape_.forearm);
  points_[RIGHT_ELBOW] = add(points_[CHEST], dirs_[Pose::R_UPPER_ARM], shape_.upper_arm);
  points_[RIGHT_HAND] = add(points_[RIGHT_ELBOW], dirs_[Pose::R_FOREARM], shape_.forearm);
  points_[LEFT_KNEE] = add(hips, dirs_[Pose::L_THIGH], shape_.thigh);
  points_[LEFT_FOOT] = add(points_[LEFT_KNEE], dirs_[Pose::L_SHIN], shape_.shin);
  points_[RIGHT_KNEE] = add(hips, dirs_[Pose::R_THIGH], shape_.thigh);
  points_[RIGHT_FOOT] = add(points_[RIGHT_KNEE], dirs_[Pose::R_SHIN], shape_.shin);
}

engine::Vector2 Skeleton::world(Joint joint, engine::Vector2 position, int facing) const {
  const engine::Vector2 p = points_[joint];
  // Mirrors x before adding the position, so the body flips about the fighter's own origin. Any
  // facing that is not negative, 0 included, counts as right.
  return {position.x + p.x * (facing < 0 ? -1.0 : 1.0), position.y + p.y};
}

engine::Vector2 Skeleton::direction(Pose::Segment segment) const { return dirs_[segment]; }

// Exact, case-sensitive match; the index found is the Joint value.
std::optional<Skeleton::Joint> Skeleton::joint_named(std::string_view limb) {
  for (std::size_t i = 0; i < JOINT_COUNT; ++i) {
    if (JOINT_NAMES[i] == limb) return static_cast<Joint>(i);
  }
  return std::nullopt;
}

std::string_view Skeleton::joint_name(Joint joint) { return JOINT_NAMES[joint]; }

std::optional<engine::Vector2> Skeleton::limb_world_position(std::string_view limb, engine::Vector2 position,
                                                             int facing) const {
  const std::optional<Joint> joint = joint_named(limb);
  if (!joint) return std::nullopt;
  return world(*joint, position, facing);
}

std::optional<Pose::Segment> Skeleton::bone_named(std::string_view bone) {
  for (std::size_t i = 0; i < Pose::SEGMENT_COUNT; ++i) {
    if (BONE_NAMES[i] == bone) return static_cast<Pose::Segment>(i);
  }
  return std::nullopt;
}

// These index the tables directly, so SEGMENT_COUNT is not a valid argument.
std::string_view Skeleton::bone_name(Pose::Segment bone) { return BONE_NAMES[bone]; }
Skeleton::Joint Skeleton::bone_start(Pose::Segment bone) { return BONE_ENDS[bone].start; }
Skeleton::Joint Skeleton::bone_end(Pose::Segment bone) { return BONE_ENDS[bone].end; }

// The left limbs are the far ones; torso and neck count as near.
bool Skeleton::far_side(Pose::Segment bone) {
  return bone == Pose::L_UPPER_ARM || bone == Pose::L_FOREARM || bone == Pose::L_THIGH ||
         bone == Pose::L_SHIN;
}

// along is in world units and is not clamped, so a value beyond the bone's length continues its
// line. On an upright neck 5.5 long, along 5.5 and across 2 gives the head's centre moved 2
// forward.
engine::Vector2 Skeleton::on_bone(Pose::Segment bone, double along, double across) const {
  const engine::Vector2 u = dirs_[bone];
  // At rest limbs hang (u points down) and the torso and neck stand (u points up); both ways the
  // across axis points forward.
  const bool upright = bone == Pose::TORSO || bone == Pose::HEAD;
  const engine::Vector2 v = upright ? engine::Vector2{-u.y, u.x} : engine::Vector2{u.y, -u.x};
  const engine::Vector2 o = points_[BONE_ENDS[bone].start];
  return {o.x + u.x * along + v.x * across, o.y + u.y * along + v.y * across};
}

}  // namespace app
