#pragma once
// Two fighters of move states in one match: "P1" at x = -100 and "P2" at x = +100, each with an
// endless "Wait" (filed under "Wait", interrupting into "Neutral") and the moves a test gives it. A
// move is a name, the settings to apply before the fighter is initialised, and a number of hitboxes.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ClassRegistry.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterClasses.h"
#include "sim/hitbox/HitboxClasses.h"
#include "sim/object/StateMachine.h"
#include "sim/states/CharacterState.h"
#include "sim/states/CharacterStateClasses.h"

namespace sim::test {

struct MoveDef {
  std::string name;
  std::function<void(CharacterState&)> setup = [](CharacterState&) {};
  std::size_t hitboxes = 0;
};

inline MoveDef wait_move() {
  return {"Wait", [](CharacterState& s) {
            s.endless = true;
            s.air_type = CharacterState::AirType::Both;
            s.interrupt_from_string = "Wait";
            s.interrupt_into_string = "Neutral";
          }};
}

class MoveFighters {
 public:
  explicit MoveFighters(const std::vector<MoveDef>& p1_moves = {},
                        const std::vector<MoveDef>& p2_moves = {}) {
    engine::ClassRegistry& registry = engine::ClassRegistry::global();
    sim_registry();
    register_fighter_classes(registry);
    register_character_state_classes(registry);
    register_hitbox_classes(registry);
    p1 = &add(1, p1_moves);
    p2 = &add(2, p2_moves);
    p1->set_opponent(p2);
  }

  SimWorld world;
  Fighter* p1 = nullptr;
  Fighter* p2 = nullptr;

  static CharacterState& move(const Fighter& fighter, const std::string& name) {
    auto* state = dynamic_cast<CharacterState*>(fighter.get_state(name));
    EXPECT_NE(state, nullptr) << name;
    return *state;
  }
  static CharacterState& current(const Fighter& fighter) {
    auto* state = dynamic_cast<CharacterState*>(fighter.current_state());
    EXPECT_NE(state, nullptr);
    return *state;
  }
  static void enter(Fighter& fighter, const std::string& name) { fighter.state_machine->_change_state(name); }
  // Enters the state, then ticks until its counter reads tick.
  void run_to(Fighter& fighter, const std::string& name, std::int64_t tick) {
    enter(fighter, name);
    while (move(fighter, name).current_tick < tick && fighter.current_state()->get_name() == name)
      world.tick();
  }
  static void lift(Fighter& fighter, std::int64_t y = -50) {
    fighter.set_pos(fighter.get_pos().x, y);
    fighter.update_grounded();
    fighter.update_data();
  }

 private:
  Fighter& add(std::int64_t side, const std::vector<MoveDef>& moves) {
    auto fighter = make_object<Fighter>({}, side == 1 ? "P1" : "P2");
    auto* machine = fighter->get_node_as<StateMachine>("StateMachine");
    std::vector<MoveDef> all{wait_move()};
    all.insert(all.end(), moves.begin(), moves.end());
    for (const MoveDef& def : all) {
      auto& state = machine->create_child<CharacterState>(def.name);
      def.setup(state);
      for (std::size_t i = 0; i < def.hitboxes; ++i) {
        auto& hitbox = state.create_child<TestHitbox>("Hitbox" + std::to_string(i));
        fighter->hitboxes.push_back(&hitbox);
      }
    }
    return world.join(std::move(fighter), side);
  }
};

}  // namespace sim::test
