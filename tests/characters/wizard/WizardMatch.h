#pragma once
// A match with the wizard as P1; P2 the wizard too, or another fighter by registry name or path.

#include <cstdint>
#include <string>
#include <vector>

#include "characters/FighterMatch.h"
#include "characters/wizard/Orb.h"
#include "characters/wizard/Wizard.h"

namespace characters::test {

class WizardMatch : public FighterMatch {
 public:
  explicit WizardMatch(const std::string& opponent = "Wizard", std::int64_t seed = 1,
                       std::int64_t game_length = 3000)
      : FighterMatch("Wizard", opponent, seed, game_length) {}

  wizard::Wizard& wizard() { return static_cast<wizard::Wizard&>(p1()); }

  // The wizard's orb, spawned by his own operation, with its first tick run.
  wizard::Orb& summon_orb() {
    wizard().spawn_orb();
    return *wizard().orb();
  }

  template <typename T>
  std::vector<T*> all_of() {
    std::vector<T*> found;
    for (sim::BaseObj* obj : game().objects()) {
      if (auto* t = dynamic_cast<T*>(obj); t && !t->disabled) found.push_back(t);
    }
    return found;
  }
};

}  // namespace characters::test
