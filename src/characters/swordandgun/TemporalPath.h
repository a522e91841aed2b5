#pragma once
// The temporal round as a precomputed path: from where it was fired it casts a ray along the shot,
// bounces off the walls, the floor and the ceiling (and, with the cowboy steering, off his
// after-image) a few times, and after a delay strikes along the whole path at once with one swept
// hitbox a segment. Steering taken on its first tick bends every bounce toward that direction; the
// path never turns back along the surface it left. Recomputed every tick, it keeps no history.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/state/ObjectState.h"

namespace sim {
class SweptHitbox;
}  // namespace sim

namespace characters::swordandgun {

using sim::Fixed;

class TemporalPath : public sim::BaseProjectile {
  STILLFRAME_NODE(TemporalPath)

  TemporalPath() = default;
  explicit TemporalPath(std::string name) : BaseProjectile(std::move(name)) {}

  static constexpr const char* LINE_GREY = "404040";
  static constexpr const char* LINE_PURPLE = "4b2bd9";
  static constexpr double LINE_WIDTH_GREY = 1.0;
  static constexpr double LINE_WIDTH_PURPLE = 3.0;

  std::int64_t ricochet_count = 3;
  std::int64_t active_frames = 30;
  std::int64_t fade_frames = 10;
  std::int64_t delay_fast = 18;
  std::int64_t delay_normal = 51;
  std::int64_t segment_cap = 10000;

  bool fast = false;
  // The shot's unit direction and the steering sampled on the first tick, world axes.
  Fixed dir_x;
  Fixed dir_y;
  Fixed di_x;
  Fixed di_y;
  // The path's points in world pixels: one more than its segments.
  std::vector<std::int64_t> path_x;
  std::vector<std::int64_t> path_y;
  // The strike window has begun (the line turns purple).
  bool activated = false;
  // Presentation: the line's width now.
  double line_width = LINE_WIDTH_GREY;

  std::uint32_t state_hash() const override;
};

class TemporalPathDefault : public sim::ObjectState {
  STILLFRAME_NODE(TemporalPathDefault)

  TemporalPathDefault() = default;
  explicit TemporalPathDefault(std::string name) : ObjectState(std::move(name)) {}

  static constexpr std::int64_t HITBOX_HALF = 4;

  // The end of one ray: where it stops, the axis of the surface met ("x" walls, "y" floor and
  // ceiling), the surface's name ("wall+", "wall-", "floor", "ceiling", "afterimage") and whether
  // it met nothing within the cap.
  struct Ray {
    Fixed x, y;
    char axis = 0;
    std::string surface;
    bool capped = false;
  };
  struct Box {
    Fixed x1, x2, y1, y2;
  };
  struct BoxHit {
    Fixed t;
    char axis = 0;
  };

  sim::StateResult _enter() override;
  sim::StateResult _tick() override;

  // The path's points from the round's position, direction, sampled steering and the after-image.
  void _compute_path();
  Ray _raycast(Fixed px, Fixed py, Fixed dx, Fixed dy, const std::optional<Box>& box,
               const std::string& exclude) const;
  // The slab test; none when the ray misses the box or starts inside or past it.
  static std::optional<BoxHit> _ray_box(Fixed px, Fixed py, Fixed dx, Fixed dy, const Box& box);
  std::optional<Box> _after_image_box() const;
  void _configure_hitboxes(bool live);

 private:
  TemporalPath* path() const;
  std::vector<sim::SweptHitbox*> swept_hitboxes() const;
};

}  // namespace characters::swordandgun
