/*
 * Keeps a bounded queue of bomb positions, oldest first, and turns it into fading line segments;
 * without a bomb it loses one point per tick.
 */
#include "characters/mutant/GasBombTrail.h"

namespace characters::mutant {

void GasBombTrail::tick(std::optional<Point> bomb) {
  if (bomb) {
    positions_.push_back(*bomb);
    while (positions_.size() > static_cast<std::size_t>(TRAIL_LENGTH)) positions_.pop_front();
  } else if (!positions_.empty()) {
    positions_.pop_front();
  }
}

std::vector<GasBombTrail::Segment> GasBombTrail::segments() const {
  std::vector<Segment> out;
  const std::size_t n = positions_.size();
  if (n < 2) return out;
  // With 4 points the three segments get 0.25, 0.5 and 0.75, rising toward the newest.
  for (std::size_t i = 0; i + 1 < n; ++i)
    out.push_back(
        Segment{positions_[i], positions_[i + 1], static_cast<double>(i + 1) / static_cast<double>(n)});
  return out;
}

}  // namespace characters::mutant
