/*
 * Draws a ricocheting shot as a chain of straight segments and strikes along them. On each tick
 * until it is disabled, _tick picks the phase (delay, strike or fade), then has _compute_path
 * trace the points into path_x and path_y, and _configure_hitboxes lay one swept hitbox along each
 * segment. Tracing afresh every tick lets the path follow a moving after-image. The order matters,
 * because the hitboxes are built from the points just traced.
 */
#include "characters/swordandgun/TemporalPath.h"

#include <algorithm>

#include "characters/swordandgun/Cowboy.h"
#include "engine/ValueHash.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/SweptHitbox.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

namespace {

// Zero matches no sign here, nor in opposite_sign, so a direction part of zero is never flipped by
// the bounce rules.
bool same_sign(Fixed a, Fixed b) {
  return FixedMath::sign(a) != 0 && FixedMath::sign(a) == FixedMath::sign(b);
}
bool opposite_sign(Fixed a, Fixed b) { return FixedMath::sign(a) * FixedMath::sign(b) < 0; }

}  // namespace

// Directions go in as raw fixed-point values, so a difference too small to move a rounded path
// point still changes the hash.
std::uint32_t TemporalPath::state_hash() const {
  engine::Array xs;
  engine::Array ys;
  for (const std::int64_t x : path_x) xs.push_back(x);
  for (const std::int64_t y : path_y) ys.push_back(y);
  return engine::value_hash(engine::Array{static_cast<std::int64_t>(BaseProjectile::state_hash()), fast,
                                          dir_x.raw(), dir_y.raw(), di_x.raw(), di_y.raw(), xs, ys,
                                          activated});
}

TemporalPath* TemporalPathDefault::path() const { return dynamic_cast<TemporalPath*>(host); }

// Keeps the order of all_hitbox_nodes, which matters because the box at index n covers segment n.
// Other kinds of hitbox are left out.
std::vector<sim::SweptHitbox*> TemporalPathDefault::swept_hitboxes() const {
  std::vector<sim::SweptHitbox*> boxes;
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    if (auto* swept = dynamic_cast<sim::SweptHitbox*>(hitbox)) boxes.push_back(swept);
  }
  return boxes;
}

sim::StateResult TemporalPathDefault::_enter() {
  // Facing right, the hitboxes' offsets are plain world deltas.
  if (TemporalPath* p = path()) p->set_facing(1);
  return std::nullopt;
}

sim::StateResult TemporalPathDefault::_tick() {
  TemporalPath* p = path();
  if (!p || p->disabled) return std::nullopt;
  auto* cowboy = dynamic_cast<Cowboy*>(p->get_fighter());
  // Hitting the cowboy cancels the shot in any phase, even while it is striking.
  if (cowboy && cowboy->is_in_hurt_state(false)) {
    p->disable();
    return std::nullopt;
  }
  // The cowboy's input direction is read on the first tick only; changing it later does not bend
  // the path.
  if (current_tick == 0 && cowboy) {
    p->di_x = cowboy->current_di.x;
    p->di_y = cowboy->current_di.y;
  }
  const std::int64_t delay = p->fast ? p->delay_fast : p->delay_normal;
  // With a delay of 10, 4 active and 8 fade ticks, the line waits on ticks 0 to 9, strikes on 10
  // to 13, fades on 14 to 21 and is disabled on 22.
  const std::int64_t strike_end = delay + p->active_frames;
  const std::int64_t fade_end = strike_end + p->fade_frames;
  if (current_tick >= fade_end) {
    p->disable();
    return std::nullopt;
  }
  const bool live = current_tick >= delay && current_tick < strike_end;
  p->activated = current_tick >= delay;
  if (current_tick < delay) {
    p->line_width = TemporalPath::LINE_WIDTH_GREY;
  } else if (live) {
    p->line_width = TemporalPath::LINE_WIDTH_PURPLE;
  } else {
    // With 8 fade ticks the line keeps full width on the first and has half of it on the fifth.
    // Zero fade ticks cannot divide by zero, as the state has already returned by then.
    const double faded = static_cast<double>(current_tick - strike_end) / static_cast<double>(p->fade_frames);
    p->line_width = TemporalPath::LINE_WIDTH_PURPLE * (1.0 - faded);
  }
  _compute_path();
  _configure_hitboxes(live);
  return std::nullopt;
}

std::optional<TemporalPathDefault::Box> TemporalPathDefault::_after_image_box() const {
  const TemporalPath* p = path();
  const auto* cowboy = p ? dynamic_cast<const Cowboy*>(p->get_fighter()) : nullptr;
  const sim::BaseObj* image = cowboy ? cowboy->after_image() : nullptr;
  if (!image || image->disabled) return std::nullopt;
  if (!image->hurtbox) return std::nullopt;
  const engine::Vector2i c = image->get_hurtbox_center();
  // The hurtbox's width and height are taken as half extents: a width of 10 gives a box 20 wide.
  const Fixed hw = Fixed::from_int(image->hurtbox->width);
  const Fixed hh = Fixed::from_int(image->hurtbox->height);
  const Fixed cx = Fixed::from_int(c.x);
  const Fixed cy = Fixed::from_int(c.y);
  return Box{cx - hw, cx + hw, cy - hh, cy + hh};
}

// Finds where a ray enters a box by intersecting the spans in which it is within the box's x range
// and y range. From (0, 0) along (0.6, 0.8), a box of x 30 to 60 and y 30 to 90 gives spans 50 to
// 100 and 37.5 to 112.5. Entry is the later start, 50, and so on the x axis.
std::optional<TemporalPathDefault::BoxHit> TemporalPathDefault::_ray_box(Fixed px, Fixed py, Fixed dx,
                                                                         Fixed dy, const Box& box) {
  // A ray with a zero part counts as a miss, which keeps the divisions below defined.
  if (dx == Fixed::zero() || dy == Fixed::zero()) return std::nullopt;
  const Fixed tx1 = (box.x1 - px) / dx;
  const Fixed tx2 = (box.x2 - px) / dx;
  const Fixed ty1 = (box.y1 - py) / dy;
  const Fixed ty2 = (box.y2 - py) / dy;
  const Fixed entry_x = std::min(tx1, tx2);
  const Fixed entry_y = std::min(ty1, ty2);
  const Fixed entry = std::max(entry_x, entry_y);
  const Fixed exit = std::min(std::max(tx1, tx2), std::max(ty1, ty2));
  // An entry at or before zero means the ray starts inside the box or has it behind, and neither
  // is a hit.
  if (entry > exit || entry <= Fixed::zero()) return std::nullopt;
  return BoxHit{entry, entry_x > entry_y ? 'x' : 'y'};
}

// Returns the nearest surface ahead, or a point at segment_cap when none is closer. The floor is y
// = 0 and up is negative, so the ceiling lies at -ceiling_height. The surface named in exclude is
// skipped, which stops a ray that has just bounced from hitting its starting surface again.
TemporalPathDefault::Ray TemporalPathDefault::_raycast(Fixed px, Fixed py, Fixed dx, Fixed dy,
                                                       const std::optional<Box>& box,
                                                       const std::string& exclude) const {
  const TemporalPath* p = path();
  const Fixed width = Fixed::from_int(p->stage_width);
  const Fixed ceiling = Fixed::from_int(p->ceiling_height);
  std::optional<Fixed> best;
  char axis = 0;
  std::string surface;
  const auto consider = [&](Fixed t, char a, const char* name) {
    if (t <= Fixed::zero() || exclude == name) return;
    // Ties keep the earlier candidate: a corner counts as the wall.
    if (best && !(t < *best)) return;
    best = t;
    axis = a;
    surface = name;
  };
  if (p->stage_width > 0 && dx > Fixed::zero()) consider((width - px) / dx, 'x', "wall+");
  if (p->stage_width > 0 && dx < Fixed::zero()) consider((-width - px) / dx, 'x', "wall-");
  if (dy > Fixed::zero()) consider((Fixed::zero() - py) / dy, 'y', "floor");
  if (dy < Fixed::zero() && p->has_ceiling) consider((-ceiling - py) / dy, 'y', "ceiling");
  if (box && exclude != "afterimage") {
    if (const std::optional<BoxHit> hit = _ray_box(px, py, dx, dy, *box))
      consider(hit->t, hit->axis, "afterimage");
  }
  const Fixed cap = Fixed::from_int(p->segment_cap);
  Ray ray;
  // A capped ray carries no axis or surface, and _compute_path ends the path there.
  ray.capped = !best || *best > cap;
  const Fixed t = ray.capped ? cap : *best;
  ray.x = px + dx * t;
  ray.y = py + dy * t;
  if (!ray.capped) {
    ray.axis = axis;
    ray.surface = surface;
  }
  return ray;
}

void TemporalPathDefault::_compute_path() {
  TemporalPath* p = path();
  if (!p) return;
  p->path_x.clear();
  p->path_y.clear();
  const FixedVec2 di = FixedMath::normalized_vec(p->di_x, p->di_y);
  const bool has_di = FixedMath::vec_len(p->di_x, p->di_y) != Fixed::zero();
  // The after-image redirects the shot along the input direction, so without one it is not an
  // obstacle at all.
  const std::optional<Box> box = has_di ? _after_image_box() : std::nullopt;
  const engine::Vector2i pos = p->get_pos();
  // A stage without walls (width 0) leaves x as it is.
  std::int64_t sx = pos.x;
  // The start is kept one unit inside the walls, the floor and the ceiling. With a width of 300, x
  // stays within -299 to 299. A start on or beyond a surface would give a distance of zero or
  // less, which _raycast ignores.
  if (p->stage_width > 0) sx = std::clamp<std::int64_t>(sx, 1 - p->stage_width, p->stage_width - 1);
  std::int64_t sy = std::min<std::int64_t>(pos.y, -1);
  if (p->has_ceiling) sy = std::max<std::int64_t>(sy, 1 - p->ceiling_height);
  Fixed px = Fixed::from_int(sx);
  Fixed py = Fixed::from_int(sy);
  Fixed dx = p->dir_x;
  Fixed dy = p->dir_y;
  p->path_x.push_back(sx);
  p->path_y.push_back(sy);
  // At least one segment is wished for, but no more than there are hitboxes to cover them. Two
  // ricochets with two hitboxes give two segments.
  const std::int64_t segments = std::min<std::int64_t>(std::max<std::int64_t>(1, p->ricochet_count + 1),
                                                       static_cast<std::int64_t>(swept_hitboxes().size()));
  std::string last_surface;
  for (std::int64_t i = 0; i < segments; ++i) {
    const Ray ray = _raycast(px, py, dx, dy, box, last_surface);
    // Only the stored points are rounded. The next ray starts from the exact position, so rounding
    // errors do not add up over the bounces.
    p->path_x.push_back(ray.x.to_int_round());
    p->path_y.push_back(ray.y.to_int_round());
    if (i + 1 >= segments || ray.capped) break;
    last_surface = ray.surface;
    const Fixed in_x = dx;
    const Fixed in_y = dy;
    Fixed nx = in_x;
    Fixed ny = in_y;
    if (ray.surface == "afterimage") {
      nx = di.x;
      ny = di.y;
    } else if (has_di) {
      nx = di.x;
      ny = di.y;
    } else if (ray.axis == 'x') {
      nx = -in_x;
    } else {
      ny = -in_y;
    }
    // On walls, floor and ceiling the input changes the angle but not the side the shot leaves on.
    // A shot travelling (0.6, 0.8) into the floor with input (-0.6, 0.8) leaves along (0.6, -0.8).
    // The after-image has no such limit and sends it exactly along the input.
    if (ray.surface != "afterimage") {
      // Always away from the surface, never back along it.
      if (ray.axis == 'x') {
        if (same_sign(nx, in_x)) nx = -nx;
        if (opposite_sign(ny, in_y)) ny = -ny;
      } else {
        if (same_sign(ny, in_y)) ny = -ny;
        if (opposite_sign(nx, in_x)) nx = -nx;
      }
    }
    // Unit length makes the next ray's t a distance, so segment_cap measures each bounced segment
    // alike.
    const FixedVec2 n = FixedMath::normalized_vec(nx, ny);
    dx = n.x;
    dy = n.y;
    px = ray.x;
    py = ray.y;
  }
}

void TemporalPathDefault::_configure_hitboxes(bool live) {
  TemporalPath* p = path();
  if (!p) return;
  const std::vector<sim::SweptHitbox*> boxes = swept_hitboxes();
  const engine::Vector2i pos = p->get_pos();
  // A path of n points has n - 1 segments.
  const std::int64_t segments = static_cast<std::int64_t>(p->path_x.size()) - 1;
  bool moved = false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    sim::SweptHitbox& box = *boxes[i];
    const auto n = static_cast<std::int64_t>(i);
    // A shorter path leaves boxes over; they are switched off and shrunk to nothing, so none stays
    // where an earlier path ran.
    if (n >= segments) {
      if (box.active) box.deactivate();
      box.width = 0;
      box.height = 0;
      continue;
    }
    const std::int64_t x = p->path_x[i] - pos.x;
    const std::int64_t y = p->path_y[i] - pos.y;
    const std::int64_t to_x = p->path_x[i + 1] - p->path_x[i];
    const std::int64_t to_y = p->path_y[i + 1] - p->path_y[i];
    // Compared before the fields are overwritten, as this is what tells a moved path from a steady
    // one.
    const bool changed = box.x != x || box.y != y || box.to_x != to_x || box.to_y != to_y;
    box.x = x;
    box.y = y;
    box.to_x = to_x;
    box.to_y = to_y;
    box.width = HITBOX_HALF;
    box.height = HITBOX_HALF;
    // Earlier segments win: with three boxes the priorities are 3, 2 and 1.
    box.priority = static_cast<std::int64_t>(boxes.size()) - n;
    // The hit's direction follows the segment, so a target struck after a bounce is sent along the
    // new course.
    const FixedVec2 knock = FixedMath::normalized_vec(Fixed::from_int(to_x), Fixed::from_int(to_y));
    box.dir_x = knock.x;
    box.dir_y = knock.y;
    if (live) {
      activate_hitbox(box);
      // Movement counts only while striking; shifts during the delay or fade do not lead to a
      // reset.
      moved = moved || changed;
    } else if (box.active) {
      box.deactivate();
    }
  }
  // A target struck on the old path may be struck again on the new one.
  if (moved && !boxes.empty()) boxes.front()->reset_hit_objects();
}

}  // namespace characters::swordandgun
