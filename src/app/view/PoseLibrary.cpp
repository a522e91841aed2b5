/*
 * Reads a fighter's pose file, a JSON object of body sizes, keyed state tracks, aliases and a
 * fallback, and answers which pose a state shows at a tick. Loading runs from load_for_scene
 * through load_text to load, which gathers everything in locals and replaces the members only once
 * the whole file has passed. These steps return an empty string on success and the reason
 * otherwise. Sampling picks a track by state name and blends the two keys around the tick; a
 * library with nothing loaded answers with the standing pose.
 */
#include "app/view/PoseLibrary.h"

#include <algorithm>
#include <atomic>

#include "engine/Json.h"
#include "engine/ResourceTree.h"

namespace app {

namespace {

constexpr double MAX_ANGLE = 3600.0;
constexpr double MAX_OFFSET = 1000.0;
constexpr std::int64_t MAX_TICK = 100000;
constexpr std::size_t MAX_KEYS = 256;

// Leaves out untouched unless the value is a number from -limit to limit.
bool read_number(const engine::Variant& value, double limit, double& out) {
  if (!value.is_number()) return false;
  const double v = value.to_real();
  // The test is negated so that NaN, which fails both comparisons, is refused as well.
  if (!(v >= -limit && v <= limit)) return false;
  out = v;
  return true;
}

// The first number may already be written when the second is refused, so a caller has to discard
// its target on failure, as load does by returning.
bool read_pair(const engine::Variant& value, double limit, double& a, double& b) {
  if (!value.is_array() || value.as_array().size() != 2) return false;
  const engine::Array& pair = value.as_array();
  return read_number(pair.items()[0], limit, a) && read_number(pair.items()[1], limit, b);
}

// Fills pose from the key's fields over what it already holds; the reason otherwise.
std::string read_key(const engine::Dictionary& key, Pose& pose) {
  for (const auto& [name, value] : key) {
    if (!name.is_string()) return "a key's field name is not a text";
    const std::string& field = name.as_string();
    bool ok = true;
    if (field == "t") {
      // The tick is checked and stored by load; it is passed over here so that it does not count
      // as an unknown field.
      continue;
    } else if (field == "hip") {
      ok = read_pair(value, MAX_OFFSET, pose.hip_x, pose.hip_y);
    } else if (field == "rot") {
      ok = read_number(value, MAX_ANGLE, pose.rotation);
    } else if (field == "torso") {
      ok = read_number(value, MAX_ANGLE, pose.angles[Pose::TORSO]);
    } else if (field == "head") {
      ok = read_number(value, MAX_ANGLE, pose.angles[Pose::HEAD]);
    } else if (field == "l_arm") {
      ok = read_pair(value, MAX_ANGLE, pose.angles[Pose::L_UPPER_ARM], pose.angles[Pose::L_FOREARM]);
    } else if (field == "r_arm") {
      ok = read_pair(value, MAX_ANGLE, pose.angles[Pose::R_UPPER_ARM], pose.angles[Pose::R_FOREARM]);
    } else if (field == "l_leg") {
      ok = read_pair(value, MAX_ANGLE, pose.angles[Pose::L_THIGH], pose.angles[Pose::L_SHIN]);
    } else if (field == "r_leg") {
      ok = read_pair(value, MAX_ANGLE, pose.angles[Pose::R_THIGH], pose.angles[Pose::R_SHIN]);
    } else {
      return "unknown field \"" + field + "\"";
    }
    if (!ok) return "\"" + field + "\" is out of range or of the wrong type";
  }
  return {};
}

// Overwrites only the sizes the file names, so the others keep the defaults of BodyShape. An
// unknown name is an error, which makes a misspelt field show up instead of being ignored.
std::string read_body(const engine::Dictionary& body, BodyShape& shape) {
  const std::pair<const char*, double*> fields[] = {{"torso", &shape.torso},
                                                    {"neck", &shape.neck},
                                                    {"head_radius", &shape.head_radius},
                                                    {"upper_arm", &shape.upper_arm},
                                                    {"forearm", &shape.forearm},
                                                    {"thigh", &shape.thigh},
                                                    {"shin", &shape.shin},
                                                    {"torso_width", &shape.torso_width},
                                                    {"arm_width", &shape.arm_width},
                                                    {"leg_width", &shape.leg_width},
                                                    {"hand_radius", &shape.hand_radius},
                                                    {"foot_length", &shape.foot_length}};
  for (const auto& [name, value] : body) {
    bool known = false;
    for (const auto& [field, target] : fields) {
      if (name.is_string() && name.as_string() == field) {
        known = true;
        double v = 0.0;
        // Zero is a valid size; a negative one is not.
        if (!read_number(value, MAX_OFFSET, v) || v < 0.0)
          return std::string("body: \"") + field + "\" is not a size";
        *target = v;
      }
    }
    if (!known) return "body: unknown field " + engine::to_json_text(name);
  }
  return {};
}

}  // namespace

// Serves both as the pose of a library without tracks and as the start of each loaded track.
// Changing an angle here therefore also changes every loaded pose that leaves that angle unset up
// to its key.
Pose PoseLibrary::standing_pose() {
  Pose pose;
  pose.angles[Pose::L_UPPER_ARM] = -8.0;
  pose.angles[Pose::L_FOREARM] = 10.0;
  pose.angles[Pose::R_UPPER_ARM] = 8.0;
  pose.angles[Pose::R_FOREARM] = 25.0;
  pose.angles[Pose::L_THIGH] = -8.0;
  pose.angles[Pose::L_SHIN] = -8.0;
  pose.angles[Pose::R_THIGH] = 8.0;
  pose.angles[Pose::R_SHIN] = 8.0;
  return pose;
}

// The built-in track gets its one key here, so sample finds a key even before anything is loaded.
PoseLibrary::PoseLibrary() { standing_.keys.push_back({0, standing_pose()}); }

// The counter is shared by all libraries and atomic, so each call gets a different number,
// starting at 1, even across threads. load takes one per success, which marks the new content.
std::uint64_t PoseLibrary::next_serial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

std::string PoseLibrary::load_text(std::string_view json) {
  const engine::JsonResult parsed = engine::parse_json(json, 4u << 20, 16);
  if (!parsed) return "invalid JSON: " + parsed.error();
  if (!parsed->is_dictionary()) return "expected a JSON object";
  return load(parsed->as_dictionary());
}

std::string PoseLibrary::load(const engine::Dictionary& file) {
  BodyShape body;
  std::map<std::string, Track, std::less<>> tracks;
  std::map<std::string, std::string, std::less<>> aliases;
  std::string fallback;
  for (const auto& [name, value] : file) {
    // A name that is not a text becomes an empty one, which matches no branch and ends in the
    // unknown field error.
    const std::string key = name.is_string() ? name.as_string() : std::string();
    if (key == "body") {
      if (!value.is_dictionary()) return "body: expected an object";
      if (std::string error = read_body(value.as_dictionary(), body); !error.empty()) return error;
    } else if (key == "fallback") {
      if (!value.is_string()) return "fallback: expected a state name";
      fallback = value.as_string();
    } else if (key == "aliases") {
      if (!value.is_dictionary()) return "aliases: expected an object";
      for (const auto& [state, target] : value.as_dictionary()) {
        if (!state.is_string() || !target.is_string()) return "aliases: expected state names";
        aliases[state.as_string()] = target.as_string();
      }
    } else if (key == "states") {
      if (!value.is_dictionary()) return "states: expected an object";
      for (const auto& [state, entry] : value.as_dictionary()) {
        if (!state.is_string() || !entry.is_dictionary()) return "states: expected an object per state";
        const std::string where = "states: " + state.as_string() + ": ";
        const engine::Dictionary& fields = entry.as_dictionary();
        Track track;
        const engine::Variant* loop = fields.find("loop");
        if (loop) {
          // A loop of at least 1 keeps the remainder in sample from dividing by zero.
          if (!loop->is_int() || loop->as_int() < 1 || loop->as_int() > MAX_TICK)
            return where + "bad \"loop\"";
          track.loop = loop->as_int();
        }
        const engine::Variant* keys = fields.find("keys");
        if (!keys || !keys->is_array() || keys->as_array().size() == 0 || keys->as_array().size() > MAX_KEYS)
          return where + "expected \"keys\", a list of 1 to 256 keys";
        // The pose is carried from key to key, so a key lists only what changes: if the first sets
        // the head to 10 and the second only the torso to 5, the second still holds the head at
        // 10.
        Pose pose = standing_pose();
        // Starting at -1 lets the first key stand at tick 0. Ticks must rise strictly, so 0, 4, 4
        // is refused; sample relies on this for its search and for a nonzero distance between
        // neighbouring keys.
        std::int64_t last_tick = -1;
        for (const engine::Variant& k : keys->as_array()) {
          if (!k.is_dictionary()) return where + "a key is not an object";
          const engine::Dictionary& kd = k.as_dictionary();
          const engine::Variant* t = kd.find("t");
          if (!t || !t->is_int() || t->as_int() <= last_tick || t->as_int() > MAX_TICK)
            return where + "keys need rising whole ticks \"t\"";
          if (std::string error = read_key(kd, pose); !error.empty()) return where + error;
          last_tick = t->as_int();
          track.keys.push_back({last_tick, pose});
        }
        tracks[state.as_string()] = std::move(track);
      }
    } else {
      return "unknown field " + engine::to_json_text(name);
    }
  }
  // The names are checked after the loop because the fallback and aliases may come before the
  // states in the file.
  if (!fallback.empty() && tracks.find(fallback) == tracks.end())
    return "fallback: no poses for \"" + fallback + "\"";
  for (const auto& [state, target] : aliases) {
    // An alias has to name a track itself; one that leads only to another alias is refused, since
    // track_for follows a single step.
    if (tracks.find(target) == tracks.end()) return "aliases: " + state + ": no poses for \"" + target + "\"";
  }
  body_ = body;
  tracks_ = std::move(tracks);
  aliases_ = std::move(aliases);
  fallback_ = std::move(fallback);
  serial_ = next_serial();
  return {};
}

// Both "a/b" and "a/b.json" give "a/b.poses.json"; the ending is dropped only when something
// stands before it.
std::string PoseLibrary::pose_path_for_scene(std::string_view scene_path) {
  std::string path(scene_path);
  if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) path.resize(path.size() - 5);
  return path + ".poses.json";
}

std::string PoseLibrary::load_for_scene(const engine::ResourceTree& resources, std::string_view scene_path) {
  const std::string path = pose_path_for_scene(scene_path);
  const engine::ResourceData data = resources.read(path);
  // The path goes in front of the reason so that a caller's log tells which file failed.
  if (!data) return path + ": " + data.error();
  if (std::string error = load_text(*data); !error.empty()) return path + ": " + error;
  return {};
}

// Looks for the state's own track, then its alias, then the fallback, and ends at the standing
// track, so a track wins over an alias of the same name. The reference points into the library and
// must not be kept across another load.
const PoseLibrary::Track& PoseLibrary::track_for(std::string_view state) const {
  if (auto it = tracks_.find(state); it != tracks_.end()) return it->second;
  if (auto alias = aliases_.find(state); alias != aliases_.end()) {
    if (auto it = tracks_.find(alias->second); it != tracks_.end()) return it->second;
  }
  if (auto it = tracks_.find(fallback_); it != tracks_.end()) return it->second;
  return standing_;
}

// Needs at least one key, which the constructor and load both ensure.
Pose PoseLibrary::sample(const Track& track, std::int64_t tick) {
  const std::vector<Key>& keys = track.keys;
  if (keys.size() == 1) return keys.front().pose;
  std::int64_t t = std::max<std::int64_t>(0, tick);
  // Negative ticks were raised to 0 above, so the remainder is from 0 to loop - 1: with a loop of
  // 20, tick 45 shows tick 5.
  if (track.loop > 0) t %= track.loop;
  // Before its first key a track holds that key's pose, as there is nothing earlier to blend from.
  if (t <= keys.front().tick) return keys.front().pose;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // The first key later than t closes the span: between keys at 4 and 10, tick 7 blends them at
    // 3 / 6, or one half.
    if (t < keys[i].tick) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      return Pose::lerp(a.pose, b.pose,
                        static_cast<double>(t - a.tick) / static_cast<double>(b.tick - a.tick));
    }
  }
  // Past the last key: a loop blends back into its first key; otherwise the last key holds.
  if (track.loop > keys.back().tick) {
    // With a loop of 20 and the last key at 14, tick 17 is 3 / 6 of the way back to the first key.
    const Key& a = keys.back();
    const double span = static_cast<double>(track.loop - a.tick);
    return Pose::lerp(a.pose, keys.front().pose, static_cast<double>(t - a.tick) / span);
  }
  // Only a track without a loop gets here: if a loop ends at or before the last key, the wrapped
  // tick lies before that key and was answered above.
  return keys.back().pose;
}

Pose PoseLibrary::sample(std::string_view state, std::int64_t tick) const {
  return sample(track_for(state), tick);
}

}  // namespace app
