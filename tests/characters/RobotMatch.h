#pragma once
// A match with the robot as P1; P2 by registry name or scene path (the robot by default).

#include <cstdint>
#include <string>
#include <vector>

#include "characters/FighterMatch.h"
#include "characters/robo/Robot.h"
#include "sim/states/CharacterState.h"

namespace characters::test {

class RobotMatch : public FighterMatch {
 public:
  explicit RobotMatch(const std::string& opponent = "Robot", std::int64_t seed = 1,
                      std::int64_t game_length = 3000)
      : FighterMatch("Robot", opponent, seed, game_length) {}

  robo::Robot& robot() { return static_cast<robo::Robot&>(p1()); }

  // The spawned objects of class T still in the match, in spawn order.
  template <typename T>
  std::vector<T*> objects() {
    std::vector<T*> found;
    for (sim::BaseObj* obj : game().spawned_objects())
      if (auto* t = dynamic_cast<T*>(obj)) found.push_back(t);
    return found;
  }
};

}  // namespace characters::test
