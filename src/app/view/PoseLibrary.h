#pragma once
// The poses of one character: for each state (by the state's name), keyframes of the skeleton's
// angles at state ticks, interpolated between. Loaded from the pose file beside the character's
// scene ("res://characters/BaseChar" -> "res://characters/BaseChar.poses.json").
//
// File: {"body": {BodyShape fields}, "fallback": "Wait", "aliases": {"State": "OtherState"},
//        "states": {"Wait": {"loop": 40, "keys": [{"t": 0, "hip": [x, y], "rot": r, "torso": a,
//        "head": a, "l_arm": [upper, fore], "r_arm": [...], "l_leg": [thigh, shin], "r_leg": [...]}]}}}
// A key leaves out what does not change from the key before. "loop" (ticks) repeats the keys; without
// it the last key holds. A state without poses takes its alias, then the fallback.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/view/PropSet.h"
#include "app/view/Skeleton.h"
#include "engine/Variant.h"

namespace engine {
class ResourceTree;
}

namespace app {

class PoseLibrary {
 public:
  struct Key {
    std::int64_t tick = 0;
    Pose pose;
  };
  struct Track {
    std::vector<Key> keys;  // ascending ticks, at least one
    std::int64_t loop = 0;  // 0: no loop
  };

  // The built-in standing pose only.
  PoseLibrary();

  // Empty on success; otherwise the reason, and the library keeps what it had.
  std::string load(const engine::Dictionary& file);
  std::string load_text(std::string_view json);
  // The pose file of a scene path through the resource tree.
  std::string load_for_scene(const engine::ResourceTree& resources, std::string_view scene_path);
  static std::string pose_path_for_scene(std::string_view scene_path);

  // Another number for every library and every load: what was drawn from a library can be kept by
  // it without taking a later library at the same address for it.
  std::uint64_t serial() const { return serial_; }

  const BodyShape& body() const { return body_; }
  // The character's props, loaded apart from the poses (PropSet::load_for_scene).
  const PropSet& props() const { return props_; }
  PropSet& props() { return props_; }
  bool has_track(std::string_view state) const { return tracks_.find(state) != tracks_.end(); }
  // The track a state is drawn with (its own, its alias's or the fallback's).
  const Track& track_for(std::string_view state) const;
  // The pose of a state at its tick.
  Pose sample(std::string_view state, std::int64_t tick) const;
  static Pose sample(const Track& track, std::int64_t tick);
  static Pose standing_pose();

 private:
  BodyShape body_;
  std::map<std::string, Track, std::less<>> tracks_;
  std::map<std::string, std::string, std::less<>> aliases_;
  std::string fallback_;
  Track standing_;
  PropSet props_;
  std::uint64_t serial_ = next_serial();

  static std::uint64_t next_serial();
};

}  // namespace app
