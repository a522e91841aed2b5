#pragma once
// A match with the cowboy as P1; P2 the cowboy too, or another fighter by name or scene path.

#include <cstdint>
#include <string>

#include "characters/FighterMatch.h"
#include "characters/swordandgun/Cowboy.h"

namespace characters::test {

class CowboyMatch : public FighterMatch {
 public:
  explicit CowboyMatch(const std::string& opponent = "Cowboy", std::int64_t seed = 1,
                       std::int64_t game_length = 3000)
      : FighterMatch("Cowboy", opponent, seed, game_length) {}

  swordandgun::Cowboy& cowboy() { return static_cast<swordandgun::Cowboy&>(p1()); }
  swordandgun::Cowboy* rival() { return dynamic_cast<swordandgun::Cowboy*>(&opponent()); }
};

}  // namespace characters::test
