#pragma once
// The dotted line drawn from the wizard to his orb while the tether pulls: where its dots go and how
// opaque it is. Presentation only (floating point, never fed back into the match); the view draws it
// behind every object while the wizard's tether_ticks is above 0 and his orb is live.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "characters/wizard/WizardConstants.h"

namespace characters::wizard {

class OrbTetherLine : public OrbTetherLineConstants {
 public:
  struct Point {
    double x = 0.0;
    double y = 0.0;
  };

  // Never more than MAX_DOTS: kept in place, so drawing a frame allocates nothing.
  struct Dots {
    std::array<Point, MAX_DOTS> points{};
    std::size_t count = 0;
  };

  // Dot centres from the wizard's end to the orb's: one dot when both ends meet; exactly MAX_DOTS at
  // equal spacing past DOT_SPACING * (MAX_DOTS - 1); else every DOT_SPACING plus one at the orb.
  static Dots dot_array(Point wizard, Point orb);
  static std::vector<Point> dots(Point wizard, Point orb);
  // 1.0 when the tether starts, fading to 0.25 as the pull reaches its cut-off; elapsed is
  // TETHER_TICKS - tether_ticks.
  static double alpha(std::int64_t elapsed);
};

}  // namespace characters::wizard
