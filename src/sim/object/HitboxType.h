#pragma once
// The kind of a hit. The victim's hit resolution reads it; a hitbox itself only treats Detect (touches
// without hitting, never clashes) and ThrowHit (reaches an invulnerable victim) apart. The values are
// stored in hit records and scene files, so their order is fixed.

#include <cstdint>

namespace sim {

enum class HitboxType : std::int64_t {
  Normal = 0,
  Flip = 1,
  ThrowHit = 2,
  OffensiveBurst = 3,
  Burst = 4,
  NoHitstun = 5,
  Detect = 6,
};

}  // namespace sim
