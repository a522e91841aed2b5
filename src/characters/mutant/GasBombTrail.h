#pragma once
// The green line a gas bomb leaves behind: the bomb's drawn positions over its last TRAIL_LENGTH
// ticks, oldest first. Once the bomb is gone the line shrinks by one point a tick and is then done.
// Presentation only (floating point, never read by a rule): the mutant keeps its bombs' trails and
// ticks them once per simulation tick; the view draws segments().

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "characters/mutant/MutantConstants.h"

namespace characters::mutant {

class GasBombTrail : public GasBombTrailConstants {
 public:
  struct Point {
    double x = 0.0;
    double y = 0.0;
  };
  struct Segment {
    Point from;
    Point to;
    double alpha = 1.0;  // (i + 1) / n for segment i from the tail
  };

  GasBombTrail(std::string target, Point first) : target_(std::move(target)) { positions_.push_back(first); }

  // The object name of the bomb it follows.
  const std::string& target() const { return target_; }
  // One simulation tick: the bomb's drawn position while it lives (none once it is gone or disabled).
  void tick(std::optional<Point> bomb);
  bool finished() const { return positions_.empty(); }
  const std::deque<Point>& positions() const { return positions_; }
  // Width 1, colour COLOR; nothing with fewer than two points.
  std::vector<Segment> segments() const;

 private:
  std::string target_;
  std::deque<Point> positions_;
};

}  // namespace characters::mutant
