#pragma once
// Two fighters in one match: "P1" at x = -100 facing right and "P2" at x = +100 facing left, linked as
// opponents, both made from the plain test states ("Wait", "Jab") with the given match settings, and
// from any further states (move states, say) that add_states puts into each fighter's machine.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "engine/Variant.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/fighter/MatchSettings.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CharacterState.h"
#include "sim/states/CharacterStateClasses.h"

namespace sim::test {

class FighterPair {
 public:
  // Called for each side before the fighter joins the match.
  using StateAdder = std::function<void(StateMachine& machine, std::int64_t side)>;

  explicit FighterPair(const engine::Dictionary& settings = {}, const StateAdder& add_states = {}) {
    register_fighter_classes(engine::ClassRegistry::global());
    register_character_state_classes(engine::ClassRegistry::global());
    p1 = &add(1, settings, add_states);
    p2 = &add(2, settings, add_states);
    p1->set_opponent(p2);
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

 private:
  Fighter& add(std::int64_t side, const engine::Dictionary& settings, const StateAdder& add_states) {
    auto fighter = make_object<Fighter>(basic_states(), side == 1 ? "P1" : "P2");
    if (add_states) add_states(*fighter->get_node_as<StateMachine>("StateMachine"), side);
    EXPECT_TRUE(apply_match_settings(*fighter, settings, engine::ClassRegistry::global()).ok());
    return world.join(std::move(fighter), side);
  }
};

// A move state offered from and into the category "Grounded" unless told otherwise.
inline CharacterState& add_move(StateMachine& machine, const std::string& name, std::int64_t anim_length = 3,
                                const std::string& fallback = "Idle") {
  auto& move = machine.create_child<CharacterState>(name);
  move.anim_length = anim_length;
  move.fallback_state = fallback;
  move.interrupt_from_string = "Grounded";
  move.interrupt_into_string = "Grounded";
  return move;
}

// "Idle" (endless, where the fighters start) and "Punch" (3 ticks), both offered on the ground.
inline void add_basic_moves(StateMachine& machine, std::int64_t /*side*/) {
  add_move(machine, "Idle").endless = true;
  add_move(machine, "Punch");
  machine.starting_state = "Idle";
}

// Fixed values from the rules are shown to a few places; this compares to within 10 units.
inline ::testing::AssertionResult fixed_near(Fixed actual, const char* expected) {
  const Fixed want = Fixed::from_text(expected);
  if (std::llabs((actual - want).raw()) <= 10) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.to_string() << " is not " << expected;
}

}  // namespace sim::test
