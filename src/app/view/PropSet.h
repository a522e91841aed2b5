#pragma once
// The props of one character: shapes fixed to the skeleton's bones (a hat, a sword, claws, a robe)
// and trails that hang from a bone and stream behind the motion (a scarf). Loaded from the props
// file beside the character's scene ("res://characters/ninja/Ninja" ->
// "res://characters/ninja/Ninja.props.json"); a character without one has no props.
//
// File: {"props": [{"name": "Hat", "kind": "Polygon", "bone": "Neck", "at": 1,
//                   "points": [[along, across], ...], "fill": "side", "layer": "bone"}, ...]}
//   kind    Polygon ("points", 3 or more), Stroke (an open line through "points", "width" thick),
//           Circle ("radius" about "offset"), Trail ("length", "width" at the root, "segments",
//           "droop" in degrees below straight back, starting at "offset")
//   bone    a bone of the skeleton (Skeleton::bone_named); every point is [along, across] in world
//           units from the point "at" (0: the bone's start joint, 1: its end joint) of the bone,
//           across pointing forward at rest
//   fill    "side" (the fighter's colour, darker on far bones), "far" (always the darker shade),
//           "dark", "light", "outline", or "#rrggbb"
//   layer   "back" (behind the whole body), "bone" (right over its bone's limb), "over_legs" (over
//           both legs, under the near arm), "front" (over everything)
// Every prop is outlined like the limbs. A file that is not well formed is refused whole, with the
// reason; the library keeps what it had.

#include <QColor>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/view/Skeleton.h"
#include "engine/Variant.h"

namespace engine {
class ResourceTree;
}

namespace app {

struct Prop {
  enum class Kind { Polygon, Stroke, Circle, Trail };
  enum class Fill { Side, Far, Dark, Light, Outline, Fixed };
  enum class Layer { Back, Bone, OverLegs, Front };

  std::string name;
  Kind kind = Kind::Polygon;
  Pose::Segment bone = Pose::TORSO;
  double at = 0.0;
  engine::Vector2 offset;
  std::vector<engine::Vector2> points;  // [along, across]
  double radius = 0.0;
  double width = 0.0;
  double length = 0.0;
  std::int64_t segments = 6;
  double droop = 20.0;
  Fill fill = Fill::Side;
  QColor color;  // Fixed
  Layer layer = Layer::Bone;
};

class PropSet {
 public:
  static constexpr std::size_t MAX_PROPS = 64;
  static constexpr std::size_t MAX_POINTS = 32;
  static constexpr double MAX_EXTENT = 200.0;
  static constexpr std::int64_t MAX_SEGMENTS = 16;

  // Empty on success; otherwise the reason, and the set keeps what it had.
  std::string load(const engine::Dictionary& file);
  std::string load_text(std::string_view json);
  // The props file of a scene: nothing to load (and no error) when the scene has none.
  std::string load_for_scene(const engine::ResourceTree& resources, std::string_view scene_path);
  static std::string props_path_for_scene(std::string_view scene_path);

  const std::vector<Prop>& props() const { return props_; }
  bool empty() const { return props_.empty(); }

  // A prop's anchor ("at" along its bone, moved by "offset") and its points, in the fighter's frame
  // facing right.
  static engine::Vector2 anchor(const Prop& prop, const Skeleton& skeleton);
  static engine::Vector2 point(const Prop& prop, const Skeleton& skeleton, engine::Vector2 local);
  // The joints of a trail in the fighter's frame facing right: it leaves its anchor straight back
  // and drooping, is swept against the motion (velocity in world units a tick, already turned to the
  // facing) and flutters with time (ticks).
  // Fixed storage: drawing a frame allocates nothing.
  struct TrailPoints {
    std::array<engine::Vector2, MAX_SEGMENTS + 1> points{};
    std::size_t count = 0;
    engine::Vector2 front() const { return points[0]; }
    engine::Vector2 back() const { return points[count - 1]; }
    std::size_t size() const { return count; }
  };
  static TrailPoints trail(const Prop& prop, const Skeleton& skeleton, engine::Vector2 velocity, double time);

 private:
  std::vector<Prop> props_;
};

}  // namespace app
