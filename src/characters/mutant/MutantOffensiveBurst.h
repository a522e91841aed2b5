#pragma once
// The mutant's offensive burst: only in a turn in which one of its attacks has hit something.

#include <string>
#include <utility>

#include "sim/states/OffensiveBurst.h"

namespace characters::mutant {

class MutantOffensiveBurst : public sim::OffensiveBurst {
  STILLFRAME_NODE(MutantOffensiveBurst)

  MutantOffensiveBurst() = default;
  explicit MutantOffensiveBurst(std::string name) : OffensiveBurst(std::move(name)) {}

  bool is_usable() const override;
};

}  // namespace characters::mutant
