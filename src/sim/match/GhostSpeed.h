#pragma once
// The ghost speed ids of the options, as exact factors of normal speed: 1 a quarter, 2 normal,
// 3 double, 4 triple, 5 half. Any other id plays at normal speed. The preview paces its steps by
// this; the app shows the same factor.

#include <cstdint>

namespace sim {

struct GhostSpeedFactor {
  std::int64_t numerator;
  std::int64_t denominator;
};

constexpr GhostSpeedFactor ghost_speed_factor(std::int64_t ghost_speed) {
  switch (ghost_speed) {
    case 1:
      return {1, 4};
    case 3:
      return {2, 1};
    case 4:
      return {3, 1};
    case 5:
      return {1, 2};
    default:
      return {1, 1};
  }
}

}  // namespace sim
