#include "sim/hitbox/SweptHitbox.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "sim/object/BaseObj.h"

namespace sim {

namespace {

using Wide = __int128;

constexpr std::int64_t COORD_LIMIT = std::int64_t{1} << 40;

std::int64_t clamp_coord(std::int64_t v) { return std::clamp(v, -COORD_LIMIT, COORD_LIMIT); }

// A moment num / den with den > 0, exact: the sweep never rounds, so a motion that ends exactly at a
// target's edge stops there, whatever its length.
struct Moment {
  Wide num = 0;
  Wide den = 1;
};

// (to - from) / d as a moment; d is not 0.
Moment moment(Wide to, Wide from, Wide d) { return d > 0 ? Moment{to - from, d} : Moment{from - to, -d}; }

bool before(const Moment& a, const Moment& b) { return a.num * b.den < b.num * a.den; }

const Moment ZERO{0, 1};
const Moment ONE{1, 1};

// The entry and exit moments of a start s moving by d (not 0) through the bounds lo, hi grown by the
// margin m, nearest bound first.
struct Crossing {
  Moment near;
  Moment far;
};

Crossing crossing(Wide s, Wide d, Wide m, Wide lo, Wide hi) {
  const Wide near = d > 0 ? lo - m : hi + m;
  const Wide far = d > 0 ? hi + m : lo - m;
  return {moment(near, s, d), moment(far, s, d)};
}

// One axis of a straight motion: the entry moment when the span is entered before the end of the
// motion and left after its start.
std::optional<Moment> axis_test(Wide s, Wide d, Wide m, Wide lo, Wide hi) {
  const Crossing c = crossing(s, d, m, lo, hi);
  if (!before(c.near, ONE)) return std::nullopt;
  if (!before(ZERO, c.far)) return std::nullopt;
  return c.near;
}

FixedVec2 whole(engine::Vector2i v) { return {Fixed::from_int(v.x), Fixed::from_int(v.y)}; }

// value * t as a decimal value, rounded once (halves away from zero): the contact point then lands
// on whole pixels wherever the exact one does.
Fixed part_of(std::int64_t value, const SweptHitbox::SweepTime& t) {
  const Wide n = static_cast<Wide>(clamp_coord(value)) * t.num * Fixed::UNITS_PER_ONE;
  const Wide magnitude = ((n < 0 ? -n : n) + t.den / 2) / t.den;
  return Fixed::saturate(n < 0 ? -magnitude : magnitude);
}

FixedVec2 advanced(FixedVec2 start, engine::Vector2i motion, const SweptHitbox::SweepTime& t) {
  return {start.x + part_of(motion.x, t), start.y + part_of(motion.y, t)};
}

// The convex hull of the points (whole numbers), counter-clockwise from the lowest x, without
// repeated or collinear corners.
std::vector<engine::Vector2i> convex_hull(std::vector<engine::Vector2i> points) {
  std::sort(points.begin(), points.end(), [](const engine::Vector2i& a, const engine::Vector2i& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() < 3) return points;
  auto cross = [](const engine::Vector2i& o, const engine::Vector2i& a, const engine::Vector2i& b) {
    return static_cast<Wide>(a.x - o.x) * (b.y - o.y) - static_cast<Wide>(a.y - o.y) * (b.x - o.x);
  };
  std::vector<engine::Vector2i> hull(points.size() * 2);
  std::size_t k = 0;
  for (const engine::Vector2i& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

}  // namespace

std::optional<SweptHitbox::SweepTime> SweptHitbox::sweep_test(engine::Vector2i start, engine::Vector2i motion,
                                                              std::int64_t w, std::int64_t h,
                                                              const BoxAabb& target) {
  const Wide x1 = clamp_coord(target.x1), x2 = clamp_coord(target.x2);
  const Wide y1 = clamp_coord(target.y1), y2 = clamp_coord(target.y2);
  const Wide sx = clamp_coord(start.x), sy = clamp_coord(start.y);
  const Wide dx = clamp_coord(motion.x), dy = clamp_coord(motion.y);
  const Wide mw = clamp_coord(w), mh = clamp_coord(h);
  std::optional<Moment> time;
  if (x1 < sx && sx < x2 && y1 < sy && sy < y2) {
    time = ZERO;
  } else if (dx == 0 && dy == 0) {
    // At rest the test is the closed rectangle test: touching edges count.
    if (!(sx - mw > x2 || sx + mw < x1 || sy - mh > y2 || sy + mh < y1)) time = ZERO;
  } else if (dy == 0) {
    // A level motion meets only a target whose band it lies strictly inside.
    if (y1 - mh < sy && sy < y2 + mh) time = axis_test(sx, dx, mw, x1, x2);
  } else if (dx == 0) {
    if (x1 - mw < sx && sx < x2 + mw) time = axis_test(sy, dy, mh, y1, y2);
  } else {
    const Crossing cx = crossing(sx, dx, mw, x1, x2);
    const Crossing cy = crossing(sy, dy, mh, y1, y2);
    if (before(cy.far, cx.near) || before(cx.far, cy.near)) return std::nullopt;
    const Moment enter = before(cy.near, cx.near) ? cx.near : cy.near;
    const Moment leave = before(cx.far, cy.far) ? cx.far : cy.far;
    if (!before(enter, ONE) || !before(ZERO, leave)) return std::nullopt;
    time = enter;
  }
  if (!time) return std::nullopt;
  // Boxes that already overlap at the start meet at the start.
  if (before(*time, ZERO)) return SweepTime{0, 1};
  // Within range by the clamps: 0 <= num < den <= 2^42.
  return SweepTime{static_cast<std::int64_t>(time->num), static_cast<std::int64_t>(time->den)};
}

std::optional<SweptHitbox::SweepTime> SweptHitbox::contact_time(const CollisionBox& other) const {
  // A target of no size (a spent projectile's hurtbox) is never met.
  if (other.width == 0 && other.height == 0) return std::nullopt;
  if (const auto* swept = node_cast<SweptHitbox>(&other)) {
    // Either box asked gives the same answer.
    if (width == 0 && height == 0) return std::nullopt;
    // Held still at its start, the other box is met by the difference of the two motions.
    const engine::Vector2i mine = get_motion();
    const engine::Vector2i theirs = swept->get_motion();
    const engine::Vector2i relative{clamp_coord(mine.x) - clamp_coord(theirs.x),
                                    clamp_coord(mine.y) - clamp_coord(theirs.y)};
    return sweep_test(get_center(), relative, width, height, swept->get_aabb());
  }
  if (!other.has_rect()) return std::nullopt;
  return sweep_test(get_center(), get_motion(), width, height, other.get_aabb());
}

bool SweptHitbox::overlaps(const CollisionBox& other) const { return contact_time(other).has_value(); }

FixedVec2 SweptHitbox::contact_point(const CollisionBox& other) const {
  const std::optional<SweepTime> time = contact_time(other);
  if (!time) return whole(get_center());
  const SweepTime& t = *time;
  const FixedVec2 mine = advanced(whole(get_center()), get_motion(), t);
  FixedVec2 theirs = whole(other.get_center());
  if (const auto* swept = node_cast<SweptHitbox>(&other)) theirs = advanced(theirs, swept->get_motion(), t);
  return meeting_point(mine, {Fixed::from_int(width), Fixed::from_int(height)}, theirs,
                       {Fixed::from_int(other.width), Fixed::from_int(other.height)});
}

std::optional<BoxShape> SweptHitbox::box_draw() const {
  if (host && host->disabled) return std::nullopt;
  const engine::Vector2i from{x_facing(), y};
  const engine::Vector2i to = from + get_motion();
  std::vector<engine::Vector2i> corners;
  for (const engine::Vector2i& c : {from, to}) {
    for (const engine::Vector2i& d : {engine::Vector2i{-width, -height}, engine::Vector2i{width, -height},
                                      engine::Vector2i{width, height}, engine::Vector2i{-width, height}}) {
      corners.push_back(c + d);
    }
  }
  std::vector<engine::Vector2> points;
  for (const engine::Vector2i& p : convex_hull(std::move(corners))) {
    points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  const engine::Color color = throw_ ? engine::Color{0.6, 0.2, 1.0, 1.0} : engine::Color{1.0, 0.0, 0.0, 1.0};
  return BoxShape::make(BoxShape::Kind::SweptHitbox, color, std::move(points));
}

}  // namespace sim
