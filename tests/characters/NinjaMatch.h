#pragma once
// A match with the ninja as P1; P2 the ninja too, or the base fighter.

#include <cstdint>

#include "characters/FighterMatch.h"
#include "characters/stickman/Ninja.h"

namespace characters::test {

class NinjaMatch : public FighterMatch {
 public:
  explicit NinjaMatch(bool ninja_opponent = true, std::int64_t seed = 1, std::int64_t game_length = 3000)
      : FighterMatch("Ninja", ninja_opponent ? "Ninja" : "res://characters/BaseChar", seed, game_length) {}

  stickman::Ninja& ninja() { return static_cast<stickman::Ninja&>(p1()); }
};

}  // namespace characters::test
