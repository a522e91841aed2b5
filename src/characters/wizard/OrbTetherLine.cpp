/*
 * Lays dots along the straight segment between two points and maps the age of the pull to an
 * opacity. dot_array fills a fixed array and dots copies just the filled part into a vector.
 * Nothing is kept between calls, so each result depends on its arguments alone.
 */
#include "characters/wizard/OrbTetherLine.h"

#include <algorithm>
#include <cmath>

namespace characters::wizard {

OrbTetherLine::Dots OrbTetherLine::dot_array(Point wizard, Point orb) {
  Dots out;
  const auto add = [&](Point p) {
    if (out.count < out.points.size()) out.points[out.count++] = p;
  };
  const double dx = orb.x - wizard.x;
  const double dy = orb.y - wizard.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Ends this close together would make the division by d in the lambda below blow up.
  if (d < 0.001) {
    add(wizard);
    return out;
  }
  const auto at = [&](double along) { return Point{wizard.x + dx * along / d, wizard.y + dy * along / d}; };
  // Beyond this length the fixed spacing would need more than MAX_DOTS, and add would drop the
  // surplus, the orb's end included.
  if (d > DOT_SPACING * static_cast<double>(MAX_DOTS - 1)) {
    const double step = d / static_cast<double>(MAX_DOTS - 1);
    for (std::int64_t i = 0; i < MAX_DOTS; ++i) add(at(step * static_cast<double>(i)));
    return out;
  }
  for (double along = 0.0; along < d; along += DOT_SPACING) add(at(along));
  add(orb);
  return out;
}

std::vector<OrbTetherLine::Point> OrbTetherLine::dots(Point wizard, Point orb) {
  const Dots in_place = dot_array(wizard, orb);
  return {in_place.points.begin(), in_place.points.begin() + static_cast<std::ptrdiff_t>(in_place.count)};
}

double OrbTetherLine::alpha(std::int64_t elapsed) {
  const double speed = TETHER_SPEED_MAX * std::pow(TETHER_FALLOFF, static_cast<double>(elapsed) / 3.0);
  const double t = std::clamp((speed - TETHER_SPEED_MIN) / (TETHER_SPEED_MAX - TETHER_SPEED_MIN), 0.0, 1.0);
  return 0.25 + 0.75 * t;
}

}  // namespace characters::wizard
