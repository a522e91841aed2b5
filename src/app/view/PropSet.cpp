/*
 * Turns a props file into checked Prop values and works out where those props lie on a posed
 * skeleton. load_for_scene finds and reads the file, load_text parses it, and load passes each
 * entry through read_prop before it replaces props_, the only state kept here. Errors travel back
 * up as text, gaining the entry's index and then the path on the way. anchor, point and trail are
 * static and use just the prop and the skeleton they are given, so the skeleton needs its pose set
 * first.
 */
#include "app/view/PropSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/Json.h"
#include "engine/ResourceTree.h"

namespace app {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double MAX_DROOP = 180.0;
// How far a trail swings against the motion per world unit a tick, and its flutter.
constexpr double SWEEP_PER_SPEED = 0.18;
constexpr double MAX_SWEEP = 1.1;
// At the tip the flutter reaches 0.22 radians, about 12.6 degrees either way; at 0.35 radians a
// tick one full swing takes about 18 ticks.
constexpr double FLUTTER_RADIANS = 0.22;
constexpr double FLUTTER_RATE = 0.35;

constexpr std::array<std::pair<std::string_view, Prop::Kind>, 4> KINDS = {{
    {"Polygon", Prop::Kind::Polygon},
    {"Stroke", Prop::Kind::Stroke},
    {"Circle", Prop::Kind::Circle},
    {"Trail", Prop::Kind::Trail},
}};
// Fill::Fixed has no word here: read_prop sets it when the value is a "#rrggbb" colour.
constexpr std::array<std::pair<std::string_view, Prop::Fill>, 5> FILLS = {{
    {"side", Prop::Fill::Side},
    {"far", Prop::Fill::Far},
    {"dark", Prop::Fill::Dark},
    {"light", Prop::Fill::Light},
    {"outline", Prop::Fill::Outline},
}};
constexpr std::array<std::pair<std::string_view, Prop::Layer>, 4> LAYERS = {{
    {"back", Prop::Layer::Back},
    {"bone", Prop::Layer::Bone},
    {"over_legs", Prop::Layer::OverLegs},
    {"front", Prop::Layer::Front},
}};

// Looks a word up in one of the tables above, matching case exactly. out is written only on a
// match, so a failed lookup leaves the default or earlier value in place.
template <typename T, std::size_t N>
bool pick(const std::array<std::pair<std::string_view, T>, N>& table, const engine::Variant& value, T& out) {
  if (!value.is_string()) return false;
  for (const auto& [name, item] : table) {
    if (name == value.as_string()) {
      out = item;
      return true;
    }
  }
  return false;
}

bool number(const engine::Variant& value, double lo, double hi, double& out) {
  if (!value.is_number()) return false;
  const double v = value.to_real();
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused too.
  if (!(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

// Reads [x, y] with both parts within MAX_EXTENT either way. If the second part fails, out.x is
// already written; read_prop then returns an error and load drops the whole prop.
bool pair(const engine::Variant& value, engine::Vector2& out) {
  if (!value.is_array() || value.as_array().size() != 2) return false;
  const engine::Array& a = value.as_array();
  return number(a[0], -PropSet::MAX_EXTENT, PropSet::MAX_EXTENT, out.x) &&
         number(a[1], -PropSet::MAX_EXTENT, PropSet::MAX_EXTENT, out.y);
}

bool colour(const engine::Variant& value, QColor& out) {
  if (!value.is_string()) return false;
  const std::string& text = value.as_string();
  // The shape is checked before QColor sees the text, because QColor also takes colour names and
  // other lengths such as "#rgb", which the file format does not allow.
  if (text.size() != 7 || text[0] != '#') return false;
  const QColor c(QString::fromStdString(text));
  if (!c.isValid()) return false;
  out = c;
  return true;
}

// One prop from its entry; the reason otherwise.
std::string read_prop(const engine::Dictionary& entry, Prop& prop) {
  // These two record that the field was present and valid. The defaults, Polygon and TORSO, are
  // real values, so the prop itself cannot show that "kind" or "bone" was left out.
  bool has_kind = false;
  bool has_bone = false;
  for (const auto& [name, value] : entry) {
    if (!name.is_string()) return "a field name is not a text";
    const std::string& field = name.as_string();
    bool ok = true;
    if (field == "name") {
      ok = value.is_string();
      if (ok) prop.name = value.as_string();
    } else if (field == "kind") {
      ok = has_kind = pick(KINDS, value, prop.kind);
    } else if (field == "bone") {
      const std::optional<Pose::Segment> bone =
          value.is_string() ? Skeleton::bone_named(value.as_string()) : std::nullopt;
      ok = has_bone = bone.has_value();
      if (ok) prop.bone = *bone;
    } else if (field == "at") {
      ok = number(value, 0.0, 1.0, prop.at);
    } else if (field == "offset") {
      ok = pair(value, prop.offset);
    } else if (field == "points") {
      // The size is checked first and the loop stops at the first bad point. A bad point may still
      // be pushed, but the error below discards the prop.
      ok = value.is_array() && value.as_array().size() <= PropSet::MAX_POINTS;
      prop.points.clear();
      for (std::size_t i = 0; ok && i < value.as_array().size(); ++i) {
        engine::Vector2 p;
        ok = pair(value.as_array()[i], p);
        prop.points.push_back(p);
      }
    } else if (field == "radius") {
      ok = number(value, 0.1, PropSet::MAX_EXTENT, prop.radius);
    } else if (field == "width") {
      ok = number(value, 0.1, PropSet::MAX_EXTENT, prop.width);
    } else if (field == "length") {
      ok = number(value, 0.1, PropSet::MAX_EXTENT, prop.length);
    } else if (field == "segments") {
      ok = value.is_int() && value.as_int() >= 1 && value.as_int() <= PropSet::MAX_SEGMENTS;
      if (ok) prop.segments = value.as_int();
    } else if (field == "droop") {
      ok = number(value, -MAX_DROOP, MAX_DROOP, prop.droop);
    } else if (field == "fill") {
      // The words are tried first, then a colour. A colour goes to prop.color, so the fill must
      // also be switched to Fixed. front() is reached only when ok, which means the value is a
      // string that matched a word or a seven-character colour and so is not empty.
      ok = pick(FILLS, value, prop.fill) || colour(value, prop.color);
      if (ok && value.as_string().front() == '#') prop.fill = Prop::Fill::Fixed;
    } else if (field == "layer") {
      ok = pick(LAYERS, value, prop.layer);
    } else {
      return "unknown field \"" + field + "\"";
    }
    if (!ok) return "\"" + field + "\" is out of range or of the wrong type";
  }
  if (!has_kind) return "needs a \"kind\": Polygon, Stroke, Circle or Trail";
  if (!has_bone) return "needs a \"bone\" of the skeleton";
  // What a kind requires is checked after all fields are read, since "points" or "width" may come
  // before "kind". A size of 0 means the field was missing, because number() accepts nothing below
  // 0.1 for sizes. Fields that the kind does not need are accepted without complaint.
  switch (prop.kind) {
    case Prop::Kind::Polygon:
      if (prop.points.size() < 3) return "a Polygon needs 3 or more \"points\"";
      break;
    case Prop::Kind::Stroke:
      if (prop.points.size() < 2 || prop.width <= 0.0)
        return "a Stroke needs 2 or more \"points\" and a \"width\"";
      break;
    case Prop::Kind::Circle:
      if (prop.radius <= 0.0) return "a Circle needs a \"radius\"";
      break;
    case Prop::Kind::Trail:
      if (prop.length <= 0.0 || prop.width <= 0.0) return "a Trail needs a \"length\" and a \"width\"";
      break;
  }
  return {};
}

}  // namespace

// Builds the new list on the side and swaps it in at the end, so that an error in a late entry
// leaves the current props untouched. An object without "props" is valid and empties the set.
std::string PropSet::load(const engine::Dictionary& file) {
  std::vector<Prop> props;
  for (const auto& [name, value] : file) {
    if (!name.is_string() || name.as_string() != "props")
      return "unknown field " + engine::to_json_text(name);
    if (!value.is_array() || value.as_array().size() > MAX_PROPS)
      return "props: expected a list of up to 64 props";
    for (std::size_t i = 0; i < value.as_array().size(); ++i) {
      const engine::Variant& entry = value.as_array()[i];
      const std::string where = "props: " + std::to_string(i) + ": ";
      if (!entry.is_dictionary()) return where + "expected an object";
      Prop prop;
      if (std::string error = read_prop(entry.as_dictionary(), prop); !error.empty()) {
        // The name is added only if it was read before the failing field, so the index is what
        // reliably identifies the entry.
        return where + (prop.name.empty() ? "" : prop.name + ": ") + error;
      }
      props.push_back(std::move(prop));
    }
  }
  props_ = std::move(props);
  return {};
}

std::string PropSet::load_text(std::string_view json) {
  const engine::JsonResult parsed = engine::parse_json(json, 1u << 20, 8);
  if (!parsed) return "invalid JSON: " + parsed.error();
  if (!parsed->is_dictionary()) return "expected a JSON object";
  return load(parsed->as_dictionary());
}

std::string PropSet::props_path_for_scene(std::string_view scene_path) {
  std::string path(scene_path);
  if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) path.resize(path.size() - 5);
  return path + ".props.json";
}

std::string PropSet::load_for_scene(const engine::ResourceTree& resources, std::string_view scene_path) {
  const std::string path = props_path_for_scene(scene_path);
  // A missing file counts as success and leaves props_ as it was; it does not clear props from an
  // earlier load.
  if (!resources.exists(path)) return {};
  const engine::ResourceData data = resources.read(path);
  if (!data) return path + ": " + data.error();
  if (std::string error = load_text(*data); !error.empty()) return path + ": " + error;
  return {};
}

// The bone's length is measured between its posed joints, so "at" scales with the character's
// shape while the offset stays in world units. On a torso 11 long, at 0.5 with an offset of [2, 1]
// gives 7.5 along and 1 across.
engine::Vector2 PropSet::anchor(const Prop& prop, const Skeleton& skeleton) {
  const engine::Vector2 a = skeleton.local(Skeleton::bone_start(prop.bone));
  const engine::Vector2 b = skeleton.local(Skeleton::bone_end(prop.bone));
  const double along = std::hypot(b.x - a.x, b.y - a.y) * prop.at + prop.offset.x;
  return skeleton.on_bone(prop.bone, along, prop.offset.y);
}

// Like anchor, but local takes the place of prop.offset, which is not added here.
engine::Vector2 PropSet::point(const Prop& prop, const Skeleton& skeleton, engine::Vector2 local) {
  const engine::Vector2 a = skeleton.local(Skeleton::bone_start(prop.bone));
  const engine::Vector2 b = skeleton.local(Skeleton::bone_end(prop.bone));
  const double along = std::hypot(b.x - a.x, b.y - a.y) * prop.at + local.x;
  return skeleton.on_bone(prop.bone, along, local.y);
}

// Walks from the anchor in equal steps, so the trail has segments + 1 points and keeps its length
// however it bends. Nothing is remembered between calls: the same prop, pose, velocity and time
// give the same points.
PropSet::TrailPoints PropSet::trail(const Prop& prop, const Skeleton& skeleton, engine::Vector2 velocity,
                                    double time) {
  TrailPoints out;
  engine::Vector2 p = anchor(prop, skeleton);
  out.points[out.count++] = p;
  // Straight back and drooping, then swept against the motion: running forward lifts it level,
  // falling blows it up, rising pulls it down.
  double angle = std::numbers::pi - prop.droop * DEG;
  const double speed = std::hypot(velocity.x, velocity.y);
  // At rest there is no motion direction to swing towards, so the trail keeps its plain droop.
  if (speed > 0.0) {
    const double against = std::atan2(-velocity.y, -velocity.x);
    // remainder brings the difference into -pi to pi, so the trail swings the short way round.
    // With droop 20 the angle is 160 degrees; running forward gives an opposite direction of -180,
    // and the raw -340 becomes +20.
    const double turn = std::remainder(against - angle, 2.0 * std::numbers::pi);
    const double weight = std::min(MAX_SWEEP, speed * SWEEP_PER_SPEED);
    // The share of the turn is held to 1 so that the trail never swings past the direction
    // opposite the motion. At speed 3 the weight is 0.54, and a turn of 20 degrees adds 10.8.
    angle += turn * std::min(1.0, weight);
  }
  // Clamped again because a Prop can be filled without read_prop: 0 would divide by zero below,
  // and more than MAX_SEGMENTS would overrun the fixed array.
  const std::int64_t segments = std::clamp<std::int64_t>(prop.segments, 1, MAX_SEGMENTS);
  const double step = prop.length / static_cast<double>(segments);
  for (std::int64_t i = 1; i <= segments; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(segments);
    // f grows from 1/segments to 1, so the root barely moves and the tip moves most. Subtracting i
    // delays each joint by one radian, which makes the flutter run down the trail as a wave.
    const double a = angle + FLUTTER_RADIANS * f * std::sin(time * FLUTTER_RATE - static_cast<double>(i));
    p = {p.x + std::cos(a) * step, p.y + std::sin(a) * step};
    out.points[out.count++] = p;
  }
  return out;
}

}  // namespace app
