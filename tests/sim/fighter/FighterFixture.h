#pragma once
// Two fighters in one match: "P1" at x = -100 facing right and "P2" at x = +100 facing left, linked as
// opponents, both made from the plain test states ("Wait", "Jab") with the given match settings.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Variant.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/fighter/MatchSettings.h"

namespace sim::test {

class FighterPair {
 public:
  explicit FighterPair(const engine::Dictionary& settings = {}) {
    register_fighter_classes(engine::ClassRegistry::global());
    p1 = &add(1, settings);
    p2 = &add(2, settings);
    p1->set_opponent(p2);
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

 private:
  Fighter& add(std::int64_t side, const engine::Dictionary& settings) {
    auto fighter = make_object<Fighter>(basic_states(), side == 1 ? "P1" : "P2");
    EXPECT_TRUE(apply_match_settings(*fighter, settings).ok());
    auto* added = static_cast<Fighter*>(world.match->add_fighter(std::move(fighter), side));
    added->set_pos(side == 1 ? -100 : 100, 0);
    added->set_facing(side == 1 ? 1 : -1);
    added->update_data();
    return *added;
  }
};

// Fixed values from the rules are shown to a few places; this compares to within 10 units.
inline ::testing::AssertionResult fixed_near(Fixed actual, const char* expected) {
  const Fixed want = Fixed::from_text(expected);
  if (std::llabs((actual - want).raw()) <= 10) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.to_string() << " is not " << expected;
}

}  // namespace sim::test
