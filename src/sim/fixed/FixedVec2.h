#pragma once
// A pair of fixed-point components: the result of FixedMath's vector operations.

#include "sim/fixed/Fixed.h"

namespace sim {

struct FixedVec2 {
  Fixed x;
  Fixed y;
  friend constexpr bool operator==(const FixedVec2&, const FixedVec2&) = default;
};

}  // namespace sim
