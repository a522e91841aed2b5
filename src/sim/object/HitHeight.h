#pragma once
// The height of a hit, read by blocking, parrying, braces and the hurt animations. Stored in hit
// records and scene files, so the order is fixed.

#include <cstdint>

namespace sim {

enum class HitHeight : std::int64_t {
  High = 0,
  Mid = 1,
  Low = 2,
};

}  // namespace sim
