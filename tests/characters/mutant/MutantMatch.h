#pragma once
// A match with the mutant as P1; P2 by registry name or scene path.

#include <cstdint>
#include <string>

#include "characters/FighterMatch.h"
#include "characters/mutant/Mutant.h"

namespace characters::test {

class MutantMatch : public FighterMatch {
 public:
  explicit MutantMatch(const std::string& opponent = "Mutant", std::int64_t seed = 1,
                       std::int64_t game_length = 3000)
      : FighterMatch("Mutant", opponent, seed, game_length) {}

  mutant::Mutant& mutant() { return static_cast<mutant::Mutant&>(p1()); }
};

}  // namespace characters::test
